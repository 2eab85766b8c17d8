/*
 * Registers the eight standard control classes in one RegisterClasses call, so forms can create
 * each by its class name.
 */
#include "vcl/standard_classes.h"

#include "vcl/image.h"
#include "vcl/label.h"
#include "vcl/panels.h"
#include "vcl/std_controls.h"

void RegisterStandardControlClasses() {
  RegisterClasses({&TLabel::StaticClass(), &TButton::StaticClass(), &TEdit::StaticClass(), &TCheckBox::StaticClass(),
                   &TPanel::StaticClass(), &TGroupBox::StaticClass(), &TImage::StaticClass(),
                   &TPaintBox::StaticClass()});
}
