#pragma once
// A PostgreSQL cluster of scripts/pg-test-cluster.sh in a folder of its own,
// for a test that stops or restarts its server (doing that to the suite's
// cluster would cut the tests running beside it). Stopped and removed when
// the object goes, and by a watchdog should the test program be killed
// outright.
//
//   testsupport::OwnCluster cluster;
//   ASSERT_FALSE(cluster.url().empty()) << cluster.failure();
//   ASSERT_TRUE(cluster.server("restart"));

#include <QString>

#include <string>

namespace testsupport {

class OwnCluster {
public:
    OwnCluster();
    ~OwnCluster();
    OwnCluster(const OwnCluster &) = delete;
    OwnCluster &operator=(const OwnCluster &) = delete;

    // Its connection string; empty when the cluster did not start.
    const std::string &url() const { return url_; }
    // What the script said when a command of it failed.
    const std::string &failure() const { return failure_; }
    // "restart", "down" or "up": the server, as pg_ctl does it.
    bool server(const char *command) { return run(command); }

private:
    bool run(const char *command, QString *out = nullptr);

    QString dir_;
    std::string url_;
    std::string failure_;
};

} // namespace testsupport
