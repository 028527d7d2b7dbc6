#pragma once
// The program's own viewer of the generation trace, for a desktop that has
// no program for text files: the file read-only in a fixed-width font,
// "Cerrar" the default button (Enter and Esc close it).

#include <QDialog>

#include <filesystem>

class QPlainTextEdit;

namespace travo {

class TraceViewer : public QDialog {
public:
    TraceViewer(QWidget *parent, const std::filesystem::path &file);

    // Reads the file into the viewer; false when it cannot be read.
    bool load();
    QPlainTextEdit *text() const { return text_; }

    // Shows the file modally; false when it cannot be read.
    static bool view(QWidget *parent, const std::filesystem::path &file);

private:
    std::filesystem::path file_;
    QPlainTextEdit *text_;
};

} // namespace travo
