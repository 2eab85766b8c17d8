/*
 * Cuts the file name off the running executable's full name, keeping only its folder path.
 */
#include "tool/tool_folder.h"

#include "rtl/filenames.h"
#include "vcl/application_identity.h"

String ToolFolder() { return ExtractFilePath(ExecutableFileName()); }
