/*
 * Answers whether something speaks against showing the clock, from inhibitors held here and from
 * questions put to other services. The constructor opens both buses and tries to become the screen
 * saver service; Read then runs the handlers, which add to held_ or drop from it. Why looks at
 * held_ first and asks the others only when it is empty. When the last inhibitor goes, Drop sets
 * released_, which TakeReleased hands out once.
 */
#include "StayAway.h"

#include <systemd/sd-bus.h>

#include <optional>
#include <utility>

namespace {

constexpr const char* kScreenSaver = "org.freedesktop.ScreenSaver";
// The answers of other services are waited for this long at most: a service that hangs does
// not hold the clock back for long.
constexpr std::uint64_t kAnswerMicros = 500'000;

// A method's boolean answer, or nullopt where the service is not there or failed.
std::optional<bool> AskYesNo(sd_bus* bus, const char* service, const char* path, const char* interface,
                             const char* method, std::optional<std::uint32_t> argument = std::nullopt) {
  if (!bus) return std::nullopt;
  sd_bus_error error = SD_BUS_ERROR_NULL;
  sd_bus_message* reply = nullptr;
  const int r = argument ? sd_bus_call_method(bus, service, path, interface, method, &error, &reply, "u", *argument)
                         : sd_bus_call_method(bus, service, path, interface, method, &error, &reply, "");
  // An int, not a bool: sd-bus writes a "b" value as an int.
  int yes = 0;
  const bool ok = r >= 0 && sd_bus_message_read(reply, "b", &yes) >= 0;
  sd_bus_message_unref(reply);
  sd_bus_error_free(&error);
  return ok ? std::optional<bool>(yes != 0) : std::nullopt;
}

// Has static storage because sd-bus keeps a pointer to the table for as long as the objects are
// registered.
const sd_bus_vtable kVtable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("Inhibit", "ss", "u", StayAway::Inhibit, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("UnInhibit", "u", "", StayAway::UnInhibit, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("GetActive", "", "b", StayAway::GetActive, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("SimulateUserActivity", "", "", StayAway::SimulateUserActivity, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_VTABLE_END};

}  // namespace

StayAway::StayAway() {
  // The two buses are independent: either may be missing, its pointer then being null, and the
  // other is still used.
  if (sd_bus_open_system(&system_) < 0) system_ = nullptr;
  if (system_) sd_bus_set_method_call_timeout(system_, kAnswerMicros);
  if (sd_bus_open_user(&bus_) < 0) {
    bus_ = nullptr;
    return;
  }
  sd_bus_set_method_call_timeout(bus_, kAnswerMicros);
  // Players call it at either path.
  if (sd_bus_add_object_vtable(bus_, &slots_[0], "/org/freedesktop/ScreenSaver", kScreenSaver, kVtable, this) >= 0 &&
      sd_bus_add_object_vtable(bus_, &slots_[1], "/ScreenSaver", kScreenSaver, kVtable, this) >= 0 &&
      sd_bus_request_name(bus_, kScreenSaver, 0) >= 0) {
    // Reached only with both paths registered and the name obtained. The objects come before the
    // name, so that a caller finding the name finds the methods too. With flags of 0 the request
    // fails where another service owns the name, and that one is asked instead.
    serving_ = true;
    // An inhibitor's holder that leaves the bus (a player that ended, however) holds none.
    sd_bus_match_signal(bus_, &slots_[2], "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                        "NameOwnerChanged", OwnerChanged, this);
  }
}

StayAway::~StayAway() {
  for (sd_bus_slot* slot : slots_) sd_bus_slot_unref(slot);
  if (bus_) sd_bus_flush_close_unref(bus_);
  if (system_) sd_bus_flush_close_unref(system_);
}

int StayAway::Fd() const { return bus_ ? sd_bus_get_fd(bus_) : -1; }

bool StayAway::Read() {
  // Having no bus is not a lost bus, so the caller is not told that it went.
  if (!bus_) return true;
  int r = 0;
  while ((r = sd_bus_process(bus_, nullptr)) > 0) {
  }
  return r >= 0;
}

bool StayAway::Flush() { return !bus_ || sd_bus_flush(bus_) >= 0; }

// The first reason found wins. The questions to other services block, up to four in a row at 500
// ms each, so this can take about two seconds when none of them answers.
std::string StayAway::Why() {
  if (!held_.empty()) {
    // The lowest cookie, so the inhibitor held longest. Application "Player" with reason "film"
    // reads "inhibited by Player (film)"; without an application name the sender's bus name stands
    // in.
    const Held& h = held_.begin()->second;
    return "inhibited by " + (h.Application.empty() ? h.Sender : h.Application) +
           (h.Reason.empty() ? "" : " (" + h.Reason + ")");
  }
  constexpr std::uint32_t kIdleFlag = 8;  // GNOME's "inhibit the session being marked as idle"
  if (AskYesNo(bus_, "org.gnome.SessionManager", "/org/gnome/SessionManager", "org.gnome.SessionManager",
               "IsInhibited", kIdleFlag) == true) {
    return "inhibited by an application (GNOME's session manager)";
  }
  if (AskYesNo(bus_, "org.freedesktop.PowerManagement", "/org/freedesktop/PowerManagement/Inhibit",
               "org.freedesktop.PowerManagement.Inhibit", "HasInhibit") == true) {
    return "inhibited by an application (the power manager)";
  }
  // When the service is served here, the question would go to this process itself, whose GetActive
  // says no in any case.
  if (!serving_ && AskYesNo(bus_, kScreenSaver, "/ScreenSaver", kScreenSaver, "GetActive") == true) {
    return "the screen is locked";
  }
  if (system_) {
    int locked = 0;
    if (sd_bus_get_property_trivial(system_, "org.freedesktop.login1", "/org/freedesktop/login1/session/auto",
                                    "org.freedesktop.login1.Session", "LockedHint", nullptr, 'b', &locked) >= 0 &&
        locked) {
      return "the session is locked";
    }
  }
  return {};
}

bool StayAway::TakeReleased() { return std::exchange(released_, false); }

void StayAway::Drop(std::uint32_t cookie) {
  // An unknown cookie erases nothing and so releases nothing. With cookies 1 and 2 held, dropping
  // 1 leaves released_ alone and dropping 2 sets it.
  if (held_.erase(cookie) && held_.empty()) released_ = true;
}

int StayAway::Inhibit(sd_bus_message* m, void* data, sd_bus_error*) {
  auto* self = static_cast<StayAway*>(data);
  const char* application = nullptr;
  const char* reason = nullptr;
  if (const int r = sd_bus_message_read(m, "ss", &application, &reason); r < 0) return r;
  const std::uint32_t cookie = self->nextCookie_++;
  // The strings read belong to the message and are copied here. The sender is kept because
  // UnInhibit and OwnerChanged compare against it.
  self->held_[cookie] = {sd_bus_message_get_sender(m) ? sd_bus_message_get_sender(m) : "", application, reason};
  return sd_bus_reply_method_return(m, "u", cookie);
}

int StayAway::UnInhibit(sd_bus_message* m, void* data, sd_bus_error*) {
  auto* self = static_cast<StayAway*>(data);
  std::uint32_t cookie = 0;
  if (const int r = sd_bus_message_read(m, "u", &cookie); r < 0) return r;
  // Only its holder may give up an inhibitor.
  const auto it = self->held_.find(cookie);
  const char* sender = sd_bus_message_get_sender(m);
  if (it != self->held_.end() && sender && it->second.Sender == sender) self->Drop(cookie);
  // The reply is the same empty one when the cookie is unknown or another's; nothing is dropped
  // then.
  return sd_bus_reply_method_return(m, "");
}

// No lock is tracked here, so the answer is a constant no.
int StayAway::GetActive(sd_bus_message* m, void*, sd_bus_error*) { return sd_bus_reply_method_return(m, "b", 0); }

int StayAway::SimulateUserActivity(sd_bus_message* m, void*, sd_bus_error*) { return sd_bus_reply_method_return(m, ""); }

int StayAway::OwnerChanged(sd_bus_message* m, void* data, sd_bus_error*) {
  auto* self = static_cast<StayAway*>(data);
  const char* name = nullptr;
  const char* before = nullptr;
  const char* after = nullptr;
  // Only a name left without an owner matters: a non-empty new owner means that it appeared or
  // changed hands.
  if (sd_bus_message_read(m, "sss", &name, &before, &after) < 0 || !after || *after) return 0;
  for (auto it = self->held_.begin(); it != self->held_.end();) {
    const std::uint32_t cookie = it->first;
    // Stepped on before Drop, which may erase the entry the iterator stood on. The loop goes on
    // after a match, as one sender may hold several inhibitors.
    ++it;
    if (self->held_[cookie].Sender == name) self->Drop(cookie);
  }
  return 0;
}
