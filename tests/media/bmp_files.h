#pragma once
// BMP files written for the browser tests: pictures whose halves show where
// the top of the file ended up.

#include <QColor>
#include <QDir>
#include <QImage>
#include <QString>
#include <QStringList>
#include <ostream>

// Test failures show strings as text.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList& list, std::ostream* os) { *os << list.join(QStringLiteral(", ")).toStdString(); }

// A 24-bit BMP of the given size: the top half one colour, the bottom half
// another.
inline bool WriteTestBmp(const QString& path, QSize size, QColor top, QColor bottom)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(bottom);
    for (int y = 0; y < size.height() / 2; ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixelColor(x, y, top);
    return image.save(path, "BMP");
}

// n files "pic0001.bmp" ... in dir, each a little different.
inline void WriteBmpFolder(const QString& dir, int n, QSize size = QSize(32, 32))
{
    QDir().mkpath(dir);
    for (int i = 0; i < n; ++i)
        WriteTestBmp(QDir(dir).filePath(QStringLiteral("pic%1.bmp").arg(i + 1, 4, 10, QLatin1Char('0'))), size,
                     QColor::fromHsv(i * 7 % 360, 200, 230), Qt::white);
}
