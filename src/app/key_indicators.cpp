#include "app/key_indicators.h"

#include <QGuiApplication>
#include <dlfcn.h>

#include "res/resource.h"

// Only X11 tells the lights of the lock keys; libX11 is opened at run time so
// the program neither links it nor needs it elsewhere.
#if QT_CONFIG(xcb)
#include <qguiapplication_platform.h>

namespace {
using XAtom = unsigned long;
using InternAtomFn = XAtom (*)(Display*, const char*, int);
using GetNamedIndicatorFn = int (*)(Display*, XAtom, int*, int*, void*, int*);

struct XkbLights {
    InternAtomFn internAtom = nullptr;
    GetNamedIndicatorFn getNamedIndicator = nullptr;
    Display* display = nullptr;
    XAtom atoms[4] = {};
};

const XkbLights* Lights()
{
    static const XkbLights* lights = [] () -> const XkbLights* {
        auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
        if (!x11 || !x11->display())
            return nullptr;
        void* lib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);
        if (!lib)
            return nullptr;
        static XkbLights l;
        l.internAtom = reinterpret_cast<InternAtomFn>(dlsym(lib, "XInternAtom"));
        l.getNamedIndicator = reinterpret_cast<GetNamedIndicatorFn>(dlsym(lib, "XkbGetNamedIndicator"));
        if (!l.internAtom || !l.getNamedIndicator)
            return nullptr;
        l.display = x11->display();
        const char* names[4] = {"Kana", "Caps Lock", "Num Lock", "Scroll Lock"};
        for (int i = 0; i < 4; ++i)
            l.atoms[i] = l.internAtom(l.display, names[i], 0);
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
    int ndx = 0, state = 0, real = 0;
    if (!l->getNamedIndicator(l->display, l->atoms[index], &ndx, &state, nullptr, &real))
        return std::nullopt;
    return state != 0;
}

#else

std::optional<bool> KeyIndicatorState(int) { return std::nullopt; }

#endif
