/*
 * Links the framework's cursor numbers to their identifier names for streaming, and to the
 * system's stock cursors. CursorTypeInfo builds the TCursor type once and registers the name
 * conversions on its first call, so the names are only known after something has asked for the
 * type. SystemCursorHandle maps a number to a stock cursor id and loads it from the system.
 */
#include "vcl/cursors.h"

#include "rtl/ident_map.h"
#include "rtl/sysutils.h"

namespace {

// Numbers missing from this table stream as plain integers.
constexpr TIdentMapEntry kCursorNames[] = {
    {crDefault, u"crDefault"},     {crNone, u"crNone"},           {crArrow, u"crArrow"},
    {crCross, u"crCross"},         {crIBeam, u"crIBeam"},         {crSizeNESW, u"crSizeNESW"},
    {crSizeNS, u"crSizeNS"},       {crSizeNWSE, u"crSizeNWSE"},   {crSizeWE, u"crSizeWE"},
    {crUpArrow, u"crUpArrow"},     {crHourGlass, u"crHourGlass"}, {crNo, u"crNo"},
    {crAppStart, u"crAppStart"},   {crHelp, u"crHelp"},           {crHandPoint, u"crHandPoint"},
    {crSizeAll, u"crSizeAll"},
};

bool IdentToCursor(StringView ident, int32_t& value) { return IdentToInt(ident, value, kCursorNames); }

bool CursorToIdent(int32_t value, String& ident) { return IntToIdent(value, ident, kCursorNames); }

}  // namespace

const TTypeInfo& CursorTypeInfo() {
  // The range is exactly that of the 16-bit TCursor.
  static const TTypeInfo info = TTypeInfo::Integer(u"TCursor", otSWord, -32768, 32767);
  // A function-local static, so the registration runs only once, on the first call.
  static const bool registered = (RegisterIntegerConsts(info, &IdentToCursor, &CursorToIdent), true);
  (void)registered;
  return info;
}

HCURSOR SystemCursorHandle(TCursor cursor) {
  // The arrow is used for crDefault, crArrow and any number not listed below.
  const wchar_t* id = IDC_ARROW;
  switch (cursor) {
    // No handle at all, so no cursor is shown.
    case crNone: return nullptr;
    case crCross: id = IDC_CROSS; break;
    case crIBeam: id = IDC_IBEAM; break;
    case crSizeNESW: id = IDC_SIZENESW; break;
    case crSizeNS: id = IDC_SIZENS; break;
    case crSizeNWSE: id = IDC_SIZENWSE; break;
    case crSizeWE: id = IDC_SIZEWE; break;
    case crUpArrow: id = IDC_UPARROW; break;
    case crHourGlass: id = IDC_WAIT; break;
    case crNo: id = IDC_NO; break;
    case crAppStart: id = IDC_APPSTARTING; break;
    case crHelp: id = IDC_HELP; break;
    case crHandPoint: id = IDC_HAND; break;
    case crSizeAll: id = IDC_SIZEALL; break;
    default: break;
  }
  return LoadCursorW(nullptr, id);
}
