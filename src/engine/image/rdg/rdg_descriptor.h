#pragma once
// The descriptor of an RDG picture: name=value lines that name another
// picture and say which rectangle of it to show, with which opacity,
// smoothing and nine-grid placement, and how to animate a numbered series
// of pictures. This is the picture's whole state apart from the pictures it
// resolves to and its timer, so that it can be read, written, inherited and
// stepped without a device (TRdgImage wraps it on Windows).
//
// Keys, compared ignoring case; a key ending in "!" is pinned: it is written
// back (always with "!") and neither later lists nor a base descriptor
// overwrite it.
//
//   imgname=<name>[<script>]     the picture, optionally animated (rdg_play_script.h)
//   imgrect[!]=L,T,R,B           rectangle of the picture; 0,0,0,0 the whole
//   imgalpha[!]=0..255|-1        opacity; -1 takes the picture's own
//   imgsmooth=0|1|2              smoothing filter
//   imgopt[!]=L,T,R,B,mode       nine-grid margins (right and bottom may be
//                                -1000: same as the opposite one; -2000: keep)
//   duration[!]=<ms>             animation duration
//
// The animation asks for its timer through TimerState; the owner keeps a
// real timer in step with it.

#include <cstdint>

#include "engine/image/design/design_rect.h"
#include "engine/image/pixels/compose_picture.h"
#include "engine/image/rdg/rdg_play_script.h"
#include "engine/support/value_lists.h"

struct TRdgRect {
  int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;

  bool IsZero() const { return Left == 0 && Top == 0 && Right == 0 && Bottom == 0; }
  // Sizes of rectangles from skin data are computed in 64 bits, and one side
  // above 65535 (or below 0) makes the rectangle empty rather than a request
  // for gigabytes.
  int32_t Width() const;
  int32_t Height() const;
  bool operator==(const TRdgRect&) const = default;
};

// What the animation wants of its timer.
struct TRdgTimerState {
  bool Exists = false;   // a timer is held (created on first need)
  bool Enabled = false;
  int32_t Interval = 0;  // ms
  bool operator==(const TRdgTimerState&) const = default;
};

class TRdgDescriptor {
 public:
  TRdgDescriptor();
  TRdgDescriptor(const TRdgDescriptor&) = delete;
  TRdgDescriptor& operator=(const TRdgDescriptor&) = delete;

  TStringValueList Values;
  String ImgName;
  TRdgRect ImgRect;
  int32_t ImgAlpha = -1;
  TPngSmoothFilter SmoothFilter = psfDefault;
  TDesignRect ImgOpt;
  bool ImgOptPinned = false;
  bool ImgRectPinned = false;
  bool AlphaPinned = false;
  bool DurationPinned = false;
  int32_t Duration = -1;

  // The animation: frame names come from PlayImgName with a frame number.
  // An empty play list means no animation (PlayIndex -1).
  String PlayImgName;
  String PlayScript;
  TRdgPlayList PlayList;
  int32_t PlayIndex = -1;
  int32_t FirstFrame = 0;
  int32_t LastFrame = 0;
  TRdgTimerState Timer;

  bool Animated() const { return !PlayList.empty() && PlayIndex >= 0; }

  // Reads a descriptor. nullptr clears everything. `reset` first clears
  // name, animation, pins, rectangle, opacity, smoothing and margins;
  // `keep_pictures` leaves the name and the animation alone. The caller drops
  // its resolved pictures and announces the change unless `keep_pictures`.
  void ApplyValues(const TStrings* list, bool keep_pictures, bool reset);
  // Writes the descriptor into `list`: the lines of Values (without those
  // equal to the base descriptor's, when there is one), the name, and the
  // pinned values with "!".
  void WriteValues(TStrings& list, const TRdgDescriptor* base) const;
  // Takes over what a base descriptor (the RDG picture this one's name
  // resolves to) says and this one does not pin.
  void InheritFrom(const TRdgDescriptor& base);
  // Copies everything but the timer, which stops (keeping its interval).
  void CopyFrom(const TRdgDescriptor& source);
  // Changes ImgOpt without its change event, which pins it: for margins that
  // come from a list, a base or a copy rather than from the program.
  template <class Change>
  void ChangeImgOptQuietly(Change&& change) {
    const TNotifyEvent on_change = ImgOpt.OnChange;
    ImgOpt.OnChange = {};
    change(ImgOpt);
    ImgOpt.OnChange = on_change;
  }

  // Empty: no name (the owner adds: and no resolved picture).
  bool HasName() const { return !ImgName.empty(); }

  // Sets the duration: -1 unpins it and takes the play list's leading
  // duration line, any other value pins it.
  void SetDuration(int32_t value);
  // Before each draw: a running animation gets its timer (enabled, with the
  // current interval); no animation or no duration stops it.
  void BeforeDraw();
  // One step of the animation: to the next frame line, through duration
  // lines (which set the interval) and jumps.
  void StepFrame();
  // The frame to show now: steps from the line before the current one, so
  // that a jump's target and leading duration lines lead to a frame.
  // -1 when the line reached is no frame.
  int32_t ResolveFrameNumber();

 private:
  void ClearAnimation();
  void StopTimer() { Timer.Enabled = false; }
  void EnsureTimer() { Timer.Exists = true; }
  // Duration div line count for a pinned duration, else the leading duration
  // line's interval (which also sets Duration); false when there is neither.
  bool TimerIntervalFromList(int32_t& interval);
  void ParseImgName();
};
