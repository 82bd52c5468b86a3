#pragma once
// The one place printers are made: high resolution, A4.

#include <QPrinter>
#include <memory>

std::unique_ptr<QPrinter> CreatePrinter();
