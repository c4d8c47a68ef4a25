// sd-bus of libsystemd, opened only when the icon goes to the panel: a program whose icon
// stays on the desktop never maps it. The functions the panel item calls are looked up
// once; the library stays loaded for the life of the process. sd-bus rather than
// libdbus-1: its object tables answer Introspect and the properties' Get and GetAll by
// themselves, messages are built from type strings, and libsystemd0 is on every Debian
// system already (apt itself needs it).
#pragma once

#include <systemd/sd-bus.h>

#include <string>

namespace platform::panel {

struct SdBusLibrary {
  bool usable = false;
  std::string error;  // why it is not usable, in the runtime linker's words

  decltype(&::sd_bus_open_user) openUser = nullptr;
  decltype(&::sd_bus_flush_close_unref) flushCloseUnref = nullptr;
  decltype(&::sd_bus_get_fd) getFd = nullptr;
  decltype(&::sd_bus_get_events) getEvents = nullptr;
  decltype(&::sd_bus_get_timeout) getTimeout = nullptr;
  decltype(&::sd_bus_process) process = nullptr;
  decltype(&::sd_bus_flush) flush = nullptr;
  decltype(&::sd_bus_request_name) requestName = nullptr;
  decltype(&::sd_bus_release_name) releaseName = nullptr;
  decltype(&::sd_bus_add_object_vtable) addObjectVtable = nullptr;
  decltype(&::sd_bus_add_match) addMatch = nullptr;
  decltype(&::sd_bus_slot_unref) slotUnref = nullptr;
  decltype(&::sd_bus_message_new_method_call) newMethodCall = nullptr;
  decltype(&::sd_bus_message_new_method_return) newMethodReturn = nullptr;
  decltype(&::sd_bus_message_new_signal) newSignal = nullptr;
  decltype(&::sd_bus_call) call = nullptr;
  decltype(&::sd_bus_send) send = nullptr;
  decltype(&::sd_bus_message_unref) messageUnref = nullptr;
  decltype(&::sd_bus_message_append) append = nullptr;
  decltype(&::sd_bus_message_append_array) appendArray = nullptr;
  decltype(&::sd_bus_message_open_container) openContainer = nullptr;
  decltype(&::sd_bus_message_close_container) closeContainer = nullptr;
  decltype(&::sd_bus_message_read) read = nullptr;
  decltype(&::sd_bus_message_read_basic) readBasic = nullptr;
  decltype(&::sd_bus_message_skip) skip = nullptr;
  decltype(&::sd_bus_message_enter_container) enterContainer = nullptr;
  decltype(&::sd_bus_message_exit_container) exitContainer = nullptr;
  decltype(&::sd_bus_message_at_end) atEnd = nullptr;
  decltype(&::sd_bus_reply_method_return) replyReturn = nullptr;
  decltype(&::sd_bus_emit_signal) emitSignal = nullptr;
  decltype(&::sd_bus_error_free) errorFree = nullptr;
  decltype(&::sd_bus_message_get_sender) getSender = nullptr;
};

// Opened at the first call; says nothing itself (the caller says why the panel is not used).
const SdBusLibrary& sdBusLibrary();

}  // namespace platform::panel
