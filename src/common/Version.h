#pragma once

#include <QString>

// The program's version as the build gives it (the project's VERSION in
// CMakeLists.txt), and the texts made of it. Only Version.cpp sees the
// build's definitions, so a new version compiles one file.
namespace Version {

// "1.6.0": what --version prints and 关于 shows.
QString number();

// The window's title, also the caption of its message boxes: "FolivantV"
// with the major and minor version, "FolivantV1.6".
QString windowTitle();

} // namespace Version
