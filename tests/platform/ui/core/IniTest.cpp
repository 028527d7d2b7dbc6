/*
 * Reads and updates a small settings file: names match in any letter case, spaces around the
 * equals sign are dropped, and an update leaves other entries in place.
 */
#include "platform/ui/Ini.h"

#include <QTemporaryDir>

#include <fstream>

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
