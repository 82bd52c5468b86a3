#include "app/key_indicators.h"

#include <QGuiApplication>

#include "res/resource.h"

// Only X11 tells the lights of the lock keys.
#if QT_CONFIG(xcb)
#include <qguiapplication_platform.h>
// Last: Xlib's macros (None, Bool, Status ...) would clash with Qt's names.
#include <X11/XKBlib.h>

namespace {
struct XkbLights {
    Display* display = nullptr;
    Atom atoms[4] = {};
};

// Asked once: the display of the running application, if it has one.
const XkbLights* Lights()
{
    static const XkbLights* lights = []() -> const XkbLights* {
        auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
        if (!x11 || !x11->display())
            return nullptr;
        static XkbLights l;
        l.display = x11->display();
        const char* names[4] = {"Kana", "Caps Lock", "Num Lock", "Scroll Lock"};
        for (int i = 0; i < 4; ++i)
            l.atoms[i] = XInternAtom(l.display, names[i], False);
        return &l;
    }();
    return lights;
}
}  // namespace

std::optional<bool> KeyIndicatorState(int indicatorId)
{
    int index;
    switch (indicatorId) {
    case ID_INDICATOR_KANA: index = 0; break;
    case ID_INDICATOR_CAPS: index = 1; break;
    case ID_INDICATOR_NUM: index = 2; break;
    case ID_INDICATOR_SCRL: index = 3; break;
    default: return std::nullopt;
    }
    const XkbLights* l = Lights();
    if (!l || !l->atoms[index])
        return std::nullopt;
    int ndx = 0;
    Bool state = False, real = False;
    if (!XkbGetNamedIndicator(l->display, l->atoms[index], &ndx, &state, nullptr, &real))
        return std::nullopt;
    return state != False;
}

#else

std::optional<bool> KeyIndicatorState(int) { return std::nullopt; }

#endif
