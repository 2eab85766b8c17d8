#pragma once
// Where the image engine reports data it could not use, and the switch that
// turns such reports into exceptions while a developer hunts for them.
//
// Corrupt image data draw as a fully transparent picture: a skin with one
// bad picture still shows. The report is one line on the debugger output
// (the platform's, installed at the image engine's start-up; nothing is
// written before that). With the diagnostic switch on, the decoder's error
// is raised as well.

#include "rtl/ustring.h"

using TImageDebugOutput = void (*)(const String& line);

// Installs the line writer (nullptr: none); returns the previous one.
TImageDebugOutput SetImageDebugOutput(TImageDebugOutput output);

// Off by default.
void SetImageDiagnostics(bool raise_corrupt_data);
bool ImageDiagnostics();

// Writes "Rd_Png: corrupt image data: " + what to the debugger output.
void ReportCorruptImageData(StringView what);
