#include "platform/ui/Ini.h"

#include <QDir>
#include <QTemporaryDir>

#include <csignal>
#include <fstream>

#include <sys/resource.h>

#include <gtest/gtest.h>

TEST(Ini, readsWritesAndKeepsOtherEntries)
{
    QTemporaryDir dir;
    std::string path = dir.filePath("TRAVO.INI").toStdString();
    {
        std::ofstream out(path);
        out << "; comment\n[Preview]\nMaximize = 1\n\n[Other]\nx=y\n";
    }
    ui::Ini ini(path);
    EXPECT_EQ(ini.fetch("preview", "MAXIMIZE"), "1");
    EXPECT_EQ(ini.fetch("Preview", "Missing", "def"), "def");
    EXPECT_TRUE(ini.update("Preview", "Zoom", "2"));
    EXPECT_TRUE(ini.update("Other", "x", "z"));

    // A second object on the same path reads what the updates wrote to disk.
    ui::Ini again(path);
    EXPECT_EQ(again.fetch("Preview", "Maximize"), "1");
    EXPECT_EQ(again.fetch("Preview", "Zoom"), "2");
    EXPECT_EQ(again.fetch("Other", "x"), "z");

    ui::Ini missing(dir.filePath("none.ini").toStdString());
    EXPECT_EQ(missing.fetch("a", "b"), "");
}

// Two programs with the same file open: each change keeps what the other
// wrote meanwhile; keys list a section and remove takes one out.
TEST(Ini, aChangeKeepsWhatAnotherProgramWroteAndRemovesByKey)
{
    QTemporaryDir dir;
    const std::string path = dir.filePath("usuario.ini").toStdString();
    ui::Ini first(path);
    ui::Ini second(path);
    EXPECT_TRUE(first.update("Criterios guardados", "Papeleria", "1:Proveedor=860001234..860001234"));
    EXPECT_TRUE(second.update("Criterios guardados", "Norte", "1:Via=TER..TER"));
    EXPECT_TRUE(first.update("Ventana WinGenOCP", "Lugar", "10,20,400,300"));

    ui::Ini again(path);
    EXPECT_EQ(again.keys("criterios guardados"), (std::vector<std::string>{"Papeleria", "Norte"}));
    EXPECT_EQ(again.fetch("Ventana WinGenOCP", "Lugar"), "10,20,400,300");
    EXPECT_TRUE(again.remove("Criterios guardados", "PAPELERIA"));
    EXPECT_FALSE(again.remove("Criterios guardados", "Papeleria"));
    EXPECT_EQ(ui::Ini(path).keys("Criterios guardados"), (std::vector<std::string>{"Norte"}));
    EXPECT_TRUE(ui::Ini(path).keys("Nada").empty());
}

namespace {

// While one lives, no file of the process can grow (RLIMIT_FSIZE 0, its
// SIGXFSZ ignored): every write fails as on a full disk.
class NoFileGrows {
public:
    NoFileGrows()
    {
        getrlimit(RLIMIT_FSIZE, &before_);
        oldSignal_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit none = before_;
        none.rlim_cur = 0;
        set_ = setrlimit(RLIMIT_FSIZE, &none) == 0;
    }
    ~NoFileGrows()
    {
        setrlimit(RLIMIT_FSIZE, &before_);
        std::signal(SIGXFSZ, oldSignal_);
    }
    NoFileGrows(const NoFileGrows &) = delete;
    NoFileGrows &operator=(const NoFileGrows &) = delete;
    bool set() const { return set_; }

private:
    rlimit before_{};
    void (*oldSignal_)(int) = SIG_DFL;
    bool set_ = false;
};

} // namespace

// A write that cannot be made leaves the file as it was.
TEST(Ini, aFailedWriteLeavesTheFileWhole)
{
    QTemporaryDir dir;
    const std::string path = dir.filePath("usuario.ini").toStdString();
    ui::Ini ini(path);
    ASSERT_TRUE(ini.update("Criterios", "WinGenOCP", "1:NroCotizacion=00000001..00000002"));
    {
        // The new file is written beside the old one first; here it cannot be.
        NoFileGrows full;
        ASSERT_TRUE(full.set());
        EXPECT_FALSE(ini.update("Criterios", "WinGenOCP", "otro"));
    }
    EXPECT_EQ(ui::Ini(path).fetch("Criterios", "WinGenOCP"), "1:NroCotizacion=00000001..00000002");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"usuario.ini"});
}
