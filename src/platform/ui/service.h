// The process-wide "current service" slot shared by the message, window, file and printer services.
#pragma once

#include <stdexcept>
#include <string>
#include <utility>

namespace ui {

// Raised by a scripted service when a run asks something nobody scripted an answer for.
class ScriptError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Holds the current implementation of service S; without one set, a lazily made Default is used.
template <class S, class Default>
class CurrentSlot {
 public:
  static S& Get() { return current_ ? *current_ : DefaultInstance(); }
  static S* Set(S* service) { return std::exchange(current_, service); }

 private:
  static S& DefaultInstance() {
    static Default instance;
    return instance;
  }
  static inline S* current_ = nullptr;
};

// Makes a service current for one scope (a test, a batch run) and puts the previous one back after.
// Works for every service that has a SetCurrent overload.
template <class S>
class ScopedService {
 public:
  explicit ScopedService(S* service) : previous_(SetCurrent(service)) {}
  ~ScopedService() { SetCurrent(previous_); }
  ScopedService(const ScopedService&) = delete;
  ScopedService& operator=(const ScopedService&) = delete;

 private:
  decltype(SetCurrent(std::declval<S*>())) previous_;
};

}  // namespace ui
