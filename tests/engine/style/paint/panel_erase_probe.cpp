// Reports, into the file named by its argument, what a skinned panel's
// erase does on the Windows version this process is told it runs on:
//   version=<major>
//   own=<colour after the framework's own erase (both parameters the DC)>
//   system=<colour after the system's erase (the DC alone)>
// as 0xRRGGBB over a white surface; Wine sets the version per executable.
#include <windows.h>

#include <cstdio>
#include <memory>

#include "engine/engine_startup.h"
#include "engine/style/controls/rd_panel_win.h"
#include "support/dib_surface.h"
#include "vcl/forms.h"
#include "vcl/os_version.h"

int wmain(int argc, wchar_t** argv) {
  if (argc != 2 || !StartEngine()) return 2;
  unsigned own = 0, system = 0;
  {
    std::unique_ptr<TForm, TFreeObject> form(new TForm(nullptr, TCreateNew{}));
    auto* panel = new TRdPanel(form.get());
    panel->SetParent(form.get());
    panel->SetBounds(0, 0, 20, 20);
    panel->SetColor(clRed);
    panel->HandleNeeded();
    DibSurface surface(20, 20);
    const auto dc = reinterpret_cast<WPARAM>(surface.dc());
    if (panel->Perform(WM_ERASEBKGND, dc, static_cast<LPARAM>(dc)) != 1) return 3;
    own = surface.Rgb(5, 5);
    surface.Fill(0xFFFFFFFF);
    if (panel->Perform(WM_ERASEBKGND, dc, 0) != 1) return 3;
    system = surface.Rgb(5, 5);
  }
  StopEngine();
  FILE* out = _wfopen(argv[1], L"wb");
  if (!out) return 1;
  std::fprintf(out, "version=%d\nown=%06X\nsystem=%06X\n", static_cast<int>(Win32MajorVersion()), own, system);
  return std::fclose(out) == 0 ? 0 : 1;
}
