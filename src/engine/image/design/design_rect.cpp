/*
 * TDesignRect holds four margins and a stretch mode, published for streaming through the class
 * definition below. Each setter that changes a value calls Changed, which raises OnChange with the
 * rect itself. Empty is computed from the five values and is not stored. Assign and AssignTo copy
 * all five values between design rects and hand other classes to TPersistent.
 */
#include "engine/image/design/design_rect.h"

#include "rtl/rtti.h"
#include "rtl/scoped_flag.h"

namespace {

// Fits SetByIndex to a property setter's signature: index 0 to 3 selects left, top, right and
// bottom, matching the Left, Top, Right and Bottom properties.
template <int32_t Index>
void SetMargin(TDesignRect& rect, int32_t value) {
  rect.SetByIndex(Index, value);
}

}  // namespace

RD_DEFINE_CLASS(TDesignRect,
                Prop(u"StretchMode", &TDesignRect::StretchMode, &TDesignRect::SetStretchMode).Default(sdmDefault),
                Prop(u"Empty", &TDesignRect::GetEmpty, &TDesignRect::SetEmpty).Default(true).Stored(false),
                Prop(u"Left", &TDesignRect::Left, &SetMargin<0>).Default(0),
                Prop(u"Top", &TDesignRect::Top, &SetMargin<1>).Default(0),
                Prop(u"Right", &TDesignRect::Right, &SetMargin<2>).Default(0),
                Prop(u"Bottom", &TDesignRect::Bottom, &SetMargin<3>).Default(0))

bool TDesignRect::GetEmpty() const {
  return left_ == 0 && top_ == 0 && right_ == 0 && bottom_ == 0 && stretch_mode_ == sdmDefault;
}

// Setting true resets all five values and notifies even when they were already empty; setting
// false changes no value and only notifies while setting_not_empty_ is raised.
void TDesignRect::SetEmpty(bool value) {
  if (value) {
    left_ = top_ = right_ = bottom_ = 0;
    stretch_mode_ = sdmDefault;
    Changed();
    return;
  }
  // Restored also when a handler raises, so the flag never sticks.
  TScopedFlag scope(setting_not_empty_);
  Changed();
}

void TDesignRect::SetByIndex(int32_t index, int32_t value) {
  int32_t* field = nullptr;
  switch (index) {
    case 0: field = &left_; break;
    case 1: field = &top_; break;
    case 2: field = &right_; break;
    case 3: field = &bottom_; break;
    // An index outside 0 to 3 stores nothing but still notifies.
    default: Changed(); return;
  }
  // An unchanged value fires no notification.
  if (*field == value) return;
  *field = value;
  Changed();
}

void TDesignRect::SetStretchMode(TSuperStretchMode value) {
  if (stretch_mode_ == value) return;
  stretch_mode_ = value;
  Changed();
}

// Each pair is written only when its second value is not kKeepMargins, and kSameMargin mirrors the
// first value into the second. Unlike the setters, no Changed is fired here.
void TDesignRect::SetMargins(int32_t left, int32_t top, int32_t bottom, int32_t right) {
  if (right != kKeepMargins) {
    left_ = left;
    right_ = right == kSameMargin ? left : right;
  }
  if (bottom != kKeepMargins) {
    top_ = top;
    bottom_ = bottom == kSameMargin ? top : bottom;
  }
}

void TDesignRect::Assign(const TPersistent* source) {
  // A null source empties the rect, which notifies.
  if (source == nullptr) {
    SetEmpty(true);
    return;
  }
  if (const auto* other = ObjectAs<const TDesignRect>(source)) {
    // Equal values fire no notification.
    if (SameValues(*other)) return;
    other->CopyValuesTo(*this);
    Changed();
    return;
  }
  TPersistent::Assign(source);
}

// Copying into another design rect fires no Changed on the destination.
void TDesignRect::AssignTo(TPersistent* dest) const {
  if (dest == nullptr) return;  // nothing to copy into
  if (auto* other = ObjectAs<TDesignRect>(dest)) {
    CopyValuesTo(*other);
    return;
  }
  TPersistent::AssignTo(dest);
}

void TDesignRect::Changed() { OnChange(this); }

void TDesignRect::CopyValuesTo(TDesignRect& dest) const {
  dest.left_ = left_;
  dest.top_ = top_;
  dest.right_ = right_;
  dest.bottom_ = bottom_;
  dest.stretch_mode_ = stretch_mode_;
}

bool TDesignRect::SameValues(const TDesignRect& other) const {
  return left_ == other.left_ && top_ == other.top_ && right_ == other.right_ && bottom_ == other.bottom_ &&
         stretch_mode_ == other.stretch_mode_;
}
