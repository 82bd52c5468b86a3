/*
 * Passes messages to one replaceable handler, or prints them and picks an answer when none is set.
 */
#include "platform/message_box.h"

#include <cstdio>

namespace {
MessageBoxHandler& Handler()
{
    static MessageBoxHandler h;
    return h;
}

int FirstButton(unsigned type)
{
    // The low four bits choose the buttons: MB_YESNO | MB_ICONQUESTION is 0x24, which leaves 4 and
    // gives IDYES.
    switch (type & 0x0F) {
    case MB_YESNO:
    case MB_YESNOCANCEL:
        return IDYES;
    default:
        return IDOK;
    }
}
}  // namespace

int AfxMessageBox(const QString& text, unsigned type)
{
    if (Handler())
        return Handler()(text, type);
    std::fprintf(stderr, "%s\n", text.toUtf8().constData());
    return FirstButton(type);
}

MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler)
{
    MessageBoxHandler old = std::move(Handler());
    Handler() = std::move(handler);
    return old;
}
