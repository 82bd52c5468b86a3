#include "document/ole_package.h"

#include <QFileInfo>
#include <cstring>

#include "platform/byte_order.h"
#include "platform/cp932.h"

const std::array<std::uint8_t, 16> kPackageClassId = {0x0C, 0x00, 0x03, 0x00, 0x00, 0x00, 0x00, 0x00,
                                                      0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};

namespace {

constexpr const char* kNativeStream = "\x01Ole10Native";
constexpr const char* kOleStream = "\x01Ole";
constexpr const char* kObjInfoStream = "\x03ObjInfo";
constexpr const char* kCompObjStream = "\x01""CompObj";

class Writer {
public:
    void U16(std::uint32_t v)
    {
        bytes.push_back(std::uint8_t(v));
        bytes.push_back(std::uint8_t(v >> 8));
    }
    void U32(std::uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(std::uint8_t(v >> (8 * i)));
    }
    void Ansi(const std::string& s)
    {
        bytes.insert(bytes.end(), s.begin(), s.end());
        bytes.push_back(0);
    }
    void Raw(const std::vector<std::uint8_t>& data) { bytes.insert(bytes.end(), data.begin(), data.end()); }
    void Wide(const QString& s)
    {
        U32(std::uint32_t(s.size()));
        for (QChar c : s)
            U16(c.unicode());
    }
    std::vector<std::uint8_t> bytes;
};

class Reader {
public:
    explicit Reader(const std::vector<std::uint8_t>& b) : m_b(b) {}
    bool U16(std::uint32_t* v)
    {
        if (m_b.size() - m_pos < 2)
            return false;
        *v = le::u16(m_b.data() + m_pos);
        m_pos += 2;
        return true;
    }
    bool U32(std::uint32_t* v)
    {
        if (m_b.size() - m_pos < 4)
            return false;
        *v = le::u32(m_b.data() + m_pos);
        m_pos += 4;
        return true;
    }
    bool Ansi(std::string* s)
    {
        std::size_t end = m_pos;
        while (end < m_b.size() && m_b[end] != 0)
            ++end;
        if (end == m_b.size())
            return false;
        s->assign(m_b.begin() + std::ptrdiff_t(m_pos), m_b.begin() + std::ptrdiff_t(end));
        m_pos = end + 1;
        return true;
    }
    bool Skip(std::size_t n)
    {
        if (m_b.size() - m_pos < n)
            return false;
        m_pos += n;
        return true;
    }
    bool Bytes(std::size_t n, std::vector<std::uint8_t>* out)
    {
        if (m_b.size() - m_pos < n)
            return false;
        out->assign(m_b.begin() + std::ptrdiff_t(m_pos), m_b.begin() + std::ptrdiff_t(m_pos + n));
        m_pos += n;
        return true;
    }
    bool Wide(QString* s)
    {
        std::uint32_t n = 0;
        if (!U32(&n) || (m_b.size() - m_pos) / 2 < n)
            return false;
        s->clear();
        for (std::uint32_t i = 0; i < n; ++i) {
            s->append(QChar(char16_t(le::u16(m_b.data() + m_pos))));
            m_pos += 2;
        }
        // Writers count the terminating NUL or not.
        while (s->endsWith(QChar(0)))
            s->chop(1);
        return true;
    }
    bool AtEnd() const { return m_pos >= m_b.size(); }

private:
    const std::vector<std::uint8_t>& m_b;
    std::size_t m_pos = 0;
};

CStorageNode Stream(const char* name, std::vector<std::uint8_t> data)
{
    CStorageNode n;
    n.name = name;
    n.data = std::move(data);
    return n;
}

}  // namespace

namespace {

// The longest name written, in bytes of the file system's encoding (UTF-8),
// and the longest extension kept when a name is cut.
constexpr qsizetype kMaxNameBytes = 200;
constexpr qsizetype kMaxSuffixBytes = 32;

// How many of the name's first UTF-16 units make at most `bytes` bytes of
// UTF-8, never parting a surrogate pair.
qsizetype FittingUnits(QStringView name, qsizetype bytes)
{
    qsizetype used = 0, i = 0;
    while (i < name.size()) {
        const char16_t c = name[i].unicode();
        const bool pair = QChar::isHighSurrogate(c) && i + 1 < name.size() && name[i + 1].isLowSurrogate();
        const qsizetype n = pair ? 4 : c < 0x80 ? 1 : c < 0x800 ? 2 : 3;
        if (used + n > bytes)
            break;
        used += n;
        i += pair ? 2 : 1;
    }
    return i;
}

}  // namespace

QString SafeFileName(const QString& label)
{
    QString name = label;
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    name = name.section(QLatin1Char('/'), -1);
    name.remove(QChar(0));
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return QStringLiteral("object");
    if (FittingUnits(name, kMaxNameBytes) == name.size())
        return name;
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    QStringView suffix = dot > 0 ? QStringView(name).mid(dot) : QStringView();
    if (FittingUnits(suffix, kMaxSuffixBytes) < suffix.size())
        suffix = {};
    const QStringView base = QStringView(name).left(name.size() - suffix.size());
    const qsizetype suffixBytes = suffix.toUtf8().size();
    return base.left(FittingUnits(base, kMaxNameBytes - suffixBytes)).toString() + suffix.toString();
}

CStorageNode MakePackageStorage(const PackagedFile& file)
{
    const std::string label = UnicodeToCp932Lossy(file.label);
    const std::string source = UnicodeToCp932Lossy(file.sourcePath);
    Writer native;
    native.U16(2);
    native.Ansi(label);
    native.Ansi(source);
    native.U16(0);
    native.U16(3);
    native.U32(std::uint32_t(source.size() + 1));
    native.Ansi(source);
    native.U32(std::uint32_t(file.data.size()));
    native.Raw(file.data);
    // The names again in Unicode, so that no character is lost.
    native.Wide(file.sourcePath);
    native.Wide(file.label);
    native.Wide(file.sourcePath);
    Writer stream;
    stream.U32(std::uint32_t(native.bytes.size()));
    stream.Raw(native.bytes);

    Writer ole;
    for (std::uint32_t v : {0x02000001u, 0u, 0u, 0u, 0u})
        ole.U32(v);
    Writer compObj;
    compObj.U32(0xFFFE0001u);
    compObj.U32(0x00000A03u);
    compObj.U32(0xFFFFFFFFu);
    compObj.bytes.insert(compObj.bytes.end(), kPackageClassId.begin(), kPackageClassId.end());
    for (const char* s : {"Package", "Package", "Package"}) {
        compObj.U32(std::uint32_t(std::strlen(s) + 1));
        compObj.Ansi(s);
    }

    CStorageNode storage;
    storage.isStorage = true;
    storage.clsid = kPackageClassId;
    storage.children.push_back(Stream(kOleStream, std::move(ole.bytes)));
    storage.children.push_back(Stream(kNativeStream, std::move(stream.bytes)));
    storage.children.push_back(Stream(kCompObjStream, std::move(compObj.bytes)));
    storage.children.push_back(Stream(kObjInfoStream, {0x00, 0x00, 0x03, 0x00, 0x04, 0x00}));
    return storage;
}

std::optional<PackagedFile> ReadPackage(const CStorageNode& storage)
{
    const CStorageNode* stream = storage.Find(kNativeStream);
    if (!stream || stream->isStorage)
        return std::nullopt;
    Reader r(stream->data);
    std::uint32_t total = 0, type = 0, unknown1 = 0, unknown2 = 0, tempLength = 0, size = 0;
    std::string label, source, temp;
    PackagedFile file;
    if (!r.U32(&total) || !r.U16(&type) || !r.Ansi(&label) || !r.Ansi(&source) || !r.U16(&unknown1) ||
        !r.U16(&unknown2) || !r.U32(&tempLength) || !r.Skip(tempLength) || !r.U32(&size) || !r.Bytes(size, &file.data))
        return std::nullopt;
    file.label = Cp932ToUnicode(label);
    file.sourcePath = Cp932ToUnicode(source);
    // The Unicode names, when they follow.
    QString tempWide, labelWide, sourceWide;
    if (!r.AtEnd() && r.Wide(&tempWide) && r.Wide(&labelWide) && r.Wide(&sourceWide)) {
        if (!labelWide.isEmpty())
            file.label = labelWide;
        if (!sourceWide.isEmpty())
            file.sourcePath = sourceWide;
    }
    return file;
}
