#pragma once

#include <QGuiApplication>

#include <memory>
#include <string>

namespace travo::batch {

// Pages are drawn with fonts: the report commands need a GUI application,
// on the offscreen platform when there is no display. Null when one exists.
std::unique_ptr<QGuiApplication> reportApplication();

// The text export's base name: the file given without its ".syt".
std::string exportBase(std::string file);

// The refusal of an output file the report could not write (a folder given
// for a file), told before anything runs; empty when the name may be used.
std::string outputFileRefusal(const std::string &option, const std::string &file);

} // namespace travo::batch
