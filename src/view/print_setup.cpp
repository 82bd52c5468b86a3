/*
 * Makes a high-resolution A4 printer whose ownership passes to the caller.
 */
#include "view/print_setup.h"

#include <QPageSize>

std::unique_ptr<QPrinter> CreatePrinter()
{
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setPageSize(QPageSize(QPageSize::A4));
    return printer;
}
