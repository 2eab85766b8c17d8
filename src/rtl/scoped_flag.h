#pragma once
// TScopedFlag: sets a flag for the length of a scope and clears it at the
// scope's end, also when an error leaves it, so that a re-entry guard or a
// "busy" mark never sticks.
//
//   if (busy_) return;
//   TScopedFlag busy(busy_);

class TScopedFlag {
 public:
  explicit TScopedFlag(bool& flag) : flag_(flag) { flag_ = true; }
  ~TScopedFlag() { flag_ = false; }
  TScopedFlag(const TScopedFlag&) = delete;
  TScopedFlag& operator=(const TScopedFlag&) = delete;

 private:
  bool& flag_;
};
