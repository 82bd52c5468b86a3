// The synthesizer library is loaded when music is first asked for, not at
// start: with the sound servers it brings it is some 60 libraries, which
// would otherwise be mapped and relocated before every batch command and every
// start of the editor. These forward the calls the program makes; without the
// library the constructors fail as they would without memory, and callers
// already treat that as "no music".

#include <dlfcn.h>
#include <fluidsynth.h>

#include <QLoggingCategory>

#include "media/music_log.h"

namespace {

// Loads the library on the first call and gives the same handle afterwards. The static is
// initialised once even when threads race for it. A failed load is remembered as null: it is
// logged once and not tried again.
void* Library()
{
    static void* const lib = [] {
        // RTLD_NOW resolves the library's functions here, so an unusable library fails at this
        // point and not in the middle of playing. RTLD_LOCAL keeps its names out of the lookup for
        // libraries loaded later. The handle is never closed, because the function pointers kept
        // by the forwarders point into it.
        void* h = dlopen(KV_FLUIDSYNTH_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        if (!h)
            qCWarning(lcMusic, "%s", dlerror());
        return h;
    }();
    return lib;
}

// F is a function pointer type. The result is null when the library did not load and also when it
// lacks this one function, so callers handle both the same way.
template <typename F>
F Resolve(const char* name)
{
    void* lib = Library();
    return lib ? reinterpret_cast<F>(dlsym(lib, name)) : nullptr;
}

}  // namespace

// Forms the whole body of a function: it declares a static and then returns, so nothing can follow
// it. The static belongs to the function it expands in, so each looks its name up once, on its
// first call. The pointer type comes from the header's declaration, and the lookup goes through
// the library's handle, so fn is the library's function and not the forwarder of the same name.
#define KV_FORWARD(name, fallback, ...)                                  \
    static const auto fn = Resolve<decltype(&name)>(#name);             \
    return fn ? fn(__VA_ARGS__) : fallback

// The same for functions without a result; without the library the call does nothing.
#define KV_FORWARD_VOID(name, ...)                                       \
    static const auto fn = Resolve<decltype(&name)>(#name);             \
    if (fn)                                                              \
        fn(__VA_ARGS__)

fluid_settings_t* new_fluid_settings(void) { KV_FORWARD(new_fluid_settings, nullptr); }
// Without the library new_fluid_settings gave null, so there is nothing to free and doing nothing
// is enough. The same goes for the other delete functions.
void delete_fluid_settings(fluid_settings_t* settings) { KV_FORWARD_VOID(delete_fluid_settings, settings); }
int fluid_settings_setstr(fluid_settings_t* settings, const char* name, const char* str)
{
    KV_FORWARD(fluid_settings_setstr, FLUID_FAILED, settings, name, str);
}
int fluid_settings_setnum(fluid_settings_t* settings, const char* name, double val)
{
    KV_FORWARD(fluid_settings_setnum, FLUID_FAILED, settings, name, val);
}
int fluid_settings_setint(fluid_settings_t* settings, const char* name, int val)
{
    KV_FORWARD(fluid_settings_setint, FLUID_FAILED, settings, name, val);
}
fluid_log_function_t fluid_set_log_function(int level, fluid_log_function_t fun, void* data)
{
    // The library returns the log function that was set before; null says there was none.
    KV_FORWARD(fluid_set_log_function, nullptr, level, fun, data);
}

fluid_synth_t* new_fluid_synth(fluid_settings_t* settings) { KV_FORWARD(new_fluid_synth, nullptr, settings); }
void delete_fluid_synth(fluid_synth_t* synth) { KV_FORWARD_VOID(delete_fluid_synth, synth); }
// On success the result is the id of the loaded font, which is not negative, so FLUID_FAILED
// cannot be mistaken for one.
int fluid_synth_sfload(fluid_synth_t* synth, const char* filename, int reset_presets)
{
    KV_FORWARD(fluid_synth_sfload, FLUID_FAILED, synth, filename, reset_presets);
}
int fluid_synth_system_reset(fluid_synth_t* synth) { KV_FORWARD(fluid_synth_system_reset, FLUID_FAILED, synth); }
int fluid_synth_write_float(fluid_synth_t* synth, int len, void* lout, int loff, int lincr, void* rout, int roff,
                            int rincr)
{
    // When this fails for want of the library, the output buffers are left untouched.
    KV_FORWARD(fluid_synth_write_float, FLUID_FAILED, synth, len, lout, loff, lincr, rout, roff, rincr);
}
void fluid_synth_add_sfloader(fluid_synth_t* synth, fluid_sfloader_t* loader)
{
    KV_FORWARD_VOID(fluid_synth_add_sfloader, synth, loader);
}
fluid_sfloader_t* new_fluid_defsfloader(fluid_settings_t* settings)
{
    KV_FORWARD(new_fluid_defsfloader, nullptr, settings);
}
int fluid_sfloader_set_callbacks(fluid_sfloader_t* loader, fluid_sfloader_callback_open_t open,
                                 fluid_sfloader_callback_read_t read, fluid_sfloader_callback_seek_t seek,
                                 fluid_sfloader_callback_tell_t tell, fluid_sfloader_callback_close_t close)
{
    KV_FORWARD(fluid_sfloader_set_callbacks, FLUID_FAILED, loader, open, read, seek, tell, close);
}

fluid_player_t* new_fluid_player(fluid_synth_t* synth) { KV_FORWARD(new_fluid_player, nullptr, synth); }
void delete_fluid_player(fluid_player_t* player) { KV_FORWARD_VOID(delete_fluid_player, player); }
int fluid_player_add_mem(fluid_player_t* player, const void* buffer, size_t len)
{
    KV_FORWARD(fluid_player_add_mem, FLUID_FAILED, player, buffer, len);
}
int fluid_player_play(fluid_player_t* player) { KV_FORWARD(fluid_player_play, FLUID_FAILED, player); }
int fluid_player_set_tick_callback(fluid_player_t* player, handle_midi_tick_func_t handler, void* handler_data)
{
    KV_FORWARD(fluid_player_set_tick_callback, FLUID_FAILED, player, handler, handler_data);
}
// Without the library a player counts as finished, so a loop that waits for the end of the music
// stops.
int fluid_player_get_status(fluid_player_t* player) { KV_FORWARD(fluid_player_get_status, FLUID_PLAYER_DONE, player); }
int fluid_player_get_total_ticks(fluid_player_t* player)
{
    // FLUID_FAILED is negative, so it differs from a real length, even from that of an empty song.
    KV_FORWARD(fluid_player_get_total_ticks, FLUID_FAILED, player);
}

fluid_audio_driver_t* new_fluid_audio_driver2(fluid_settings_t* settings, fluid_audio_func_t func, void* data)
{
    // Null here means that no driver exists, so func is never called.
    KV_FORWARD(new_fluid_audio_driver2, nullptr, settings, func, data);
}
void delete_fluid_audio_driver(fluid_audio_driver_t* driver) { KV_FORWARD_VOID(delete_fluid_audio_driver, driver); }
