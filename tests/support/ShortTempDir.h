#pragma once
// A QTemporaryDir whose path is at most 27 characters (see ShortTemp.h):
// room for a file name of some 30 characters within a base path of 60.

#include "support/ShortTemp.h"

#include <QTemporaryDir>

namespace testsupport {

class ShortTempDir : public QTemporaryDir {
public:
    ShortTempDir() : QTemporaryDir(QString::fromStdString((shortTempRoot() / "travo-XXXXXX").string())) {}
};

} // namespace testsupport
