#pragma once
// The error manager: file errors of every file manager go here, and each
// window procedure sets the procedure name it reports under (and puts the
// previous one back when it closes).

#include "platform/file/FileManager.h"

#include <string>

namespace ui {

class Seams;

class ErrorManager : public file::ErrorSink {
public:
    explicit ErrorManager(Seams *seams = nullptr) : seams_(seams) {}

    void setSeams(Seams *seams) { seams_ = seams; }
    Seams *seams() const { return seams_; }

    const std::string &procedureName() const { return procedure_; }
    void setProcedureName(std::string name) { procedure_ = std::move(name); }

    // Shows "Error en <operation> de <table>: <message>" (Hand icon, caption
    // the procedure name) through the seams; without seams it writes to
    // standard error. A lost connection the window tells is not shown
    // (LostConnection.h). The last error is kept for callers and tests.
    void fileError(const std::string &table, const std::string &operation, const db::Error &error) override;

    struct Last {
        std::string table, operation, procedure;
        db::Error error;
    };
    const Last &lastError() const { return last_; }
    int errorCount() const { return count_; }

private:
    Seams *seams_;
    std::string procedure_;
    Last last_;
    int count_ = 0;
};

} // namespace ui
