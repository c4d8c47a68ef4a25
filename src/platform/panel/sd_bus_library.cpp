/*
 * Looks up the sd-bus functions in libsystemd at run time and hands out one table of pointers to
 * them. The first call does the loading, and its outcome, good or bad, is kept for later calls. A
 * caller has to check usable before calling through a pointer, and finds the reason for a failure
 * in error.
 */
#include "platform/panel/sd_bus_library.h"

#include "platform/kernel/shared_library.h"

namespace platform::panel {

const SdBusLibrary& sdBusLibrary() {
  // Initialising a local static runs once even when several threads arrive together, and a failed
  // load is not tried again.
  static const SdBusLibrary library = [] {
    SdBusLibrary l;
    // This object goes at the end of the lambda while the pointers stay in use, so they count on
    // the library remaining loaded.
    SharedLibrary so("libsystemd.so.0");
    // The chain stops at the first name that cannot be found and leaves the pointers after it
    // null, so the table is used whole or not at all.
    l.usable = so.loaded() && so.resolve("sd_bus_open_user", l.openUser) &&
               so.resolve("sd_bus_flush_close_unref", l.flushCloseUnref) &&
               so.resolve("sd_bus_get_fd", l.getFd) && so.resolve("sd_bus_get_events", l.getEvents) &&
               so.resolve("sd_bus_get_timeout", l.getTimeout) &&
               so.resolve("sd_bus_process", l.process) && so.resolve("sd_bus_flush", l.flush) &&
               so.resolve("sd_bus_request_name", l.requestName) &&
               so.resolve("sd_bus_release_name", l.releaseName) &&
               so.resolve("sd_bus_add_object_vtable", l.addObjectVtable) &&
               so.resolve("sd_bus_add_match", l.addMatch) &&
               so.resolve("sd_bus_slot_unref", l.slotUnref) &&
               so.resolve("sd_bus_message_new_method_call", l.newMethodCall) &&
               so.resolve("sd_bus_message_new_method_return", l.newMethodReturn) &&
               so.resolve("sd_bus_message_new_signal", l.newSignal) &&
               so.resolve("sd_bus_call", l.call) && so.resolve("sd_bus_send", l.send) &&
               so.resolve("sd_bus_message_unref", l.messageUnref) &&
               so.resolve("sd_bus_message_append", l.append) &&
               so.resolve("sd_bus_message_append_array", l.appendArray) &&
               so.resolve("sd_bus_message_open_container", l.openContainer) &&
               so.resolve("sd_bus_message_close_container", l.closeContainer) &&
               so.resolve("sd_bus_message_read", l.read) &&
               so.resolve("sd_bus_message_read_basic", l.readBasic) &&
               so.resolve("sd_bus_message_skip", l.skip) &&
               so.resolve("sd_bus_message_enter_container", l.enterContainer) &&
               so.resolve("sd_bus_message_exit_container", l.exitContainer) &&
               so.resolve("sd_bus_message_at_end", l.atEnd) &&
               so.resolve("sd_bus_reply_method_return", l.replyReturn) &&
               so.resolve("sd_bus_emit_signal", l.emitSignal) &&
               so.resolve("sd_bus_error_free", l.errorFree) &&
               so.resolve("sd_bus_message_get_sender", l.getSender);
    // The linker may have left no message, and the caller still needs a reason to report.
    if (!l.usable) l.error = so.error().empty() ? "libsystemd.so.0 lacks sd-bus" : so.error();
    return l;
  }();
  return library;
}

}  // namespace platform::panel
