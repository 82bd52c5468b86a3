#include "app/batch.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "app/json_stream.h"

#include "document/cntr_item.h"
#include "document/dib_helper.h"
#include "document/kivelon_doc.h"
#include "document/page_canvas.h"
#include "platform/cp932.h"
#include "platform/file_io.h"
#include <QFileInfo>

#include "render/booklet.h"
#include "render/epub_writer.h"
#include "render/page_export.h"
#include "render/page_renderer.h"

namespace {

constexpr int kExitOk = 0;
constexpr int kExitNotKivelon = 1;
constexpr int kExitFailed = 2;

void PrintError(const QString& text) { std::fprintf(stderr, "%s\n", text.toUtf8().constData()); }

const char* TypeName(int type)
{
    switch (type) {
    case OBJTYPE_TEXT: return "text";
    case OBJTYPE_BITMAP: return "bitmap";
    case OBJTYPE_OLE: return "item";
    case OBJTYPE_LINE: return "line";
    default: return "unknown";
    }
}

// Opens a document for a batch command; reports failures and returns their exit status.
// The book is mapped, not copied: the command reads it once and exits. Should
// somebody cut the file short meanwhile, touching what went ends the command
// at once. Nothing is lost by that: every output is written to a temporary
// file and renamed into place only when whole, so an output file being made
// is left as it was, and of PNG pages only those finished before are there.
int OpenForBatch(CKivelonDoc& doc, const QString& path, DocumentReading reading = DocumentReading::mapped)
{
    ExitWhenMappedBytesGo(QStringLiteral("%1 の読み込み中にファイルが短くなったため、中止しました。").arg(path),
                          kExitFailed);
    Status r = doc.OnOpenDocument(path, reading);
    switch (r.GetCode()) {
    case Status::ok:
        for (DWORD n : doc.MissingItems())
            PrintError(QStringLiteral("%1: %2 はファイルにないため読み込めませんでした").arg(path, EmbeddingName(n)));
        return kExitOk;
    case Status::unknownSignature:
    case Status::noContents:
        PrintError(r.Message());
        return kExitNotKivelon;
    default:
        PrintError(r.Message());
        return kExitFailed;
    }
}

void Rect(CJsonStream& json, const RECT& r)
{
    json.BeginArray();
    for (LONG v : {r.left, r.top, r.right, r.bottom})
        json.Value(std::int64_t(v));
    json.EndArray();
}

// One object, its keys in alphabetical order (as QJsonObject keeps them).
void Describe(CJsonStream& json, const CPageObject& obj)
{
    const OBJECTRECORD& rec = obj.Record();
    auto place = [&] {
        json.Key("page");
        json.Value(std::int64_t(rec.m_nPage));
        json.Key("rect");
        Rect(json, rec.m_rect);
    };
    auto selected = [&] {
        json.Key("selected");
        json.Value(rec.m_bSelected != 0);
    };
    auto common = [&] {
        place();
        selected();
    };
    auto tail = [&] {
        json.Key("transparent");
        json.Value(rec.m_bTransparent != 0);
        json.Key("type");
        json.Value(TypeName(rec.m_nType));
        json.Key("typeCode");
        json.Value(std::int64_t(rec.m_nType));
        json.Key("z");
        json.Value(std::int64_t(rec.m_nZOrder));
    };
    json.BeginObject();
    switch (rec.m_nType) {
    case OBJTYPE_TEXT: {
        const LOGFONT& lf = rec.m_logFont;
        json.Key("align");
        json.Value(std::int64_t(rec.m_nAlign));
        json.Key("color");
        json.Value(std::int64_t(rec.m_crTextColor));
        json.Key("font");
        json.BeginObject();
        json.Key("charSet");
        json.Value(std::int64_t(lf.lfCharSet));
        json.Key("escapement");
        json.Value(std::int64_t(lf.lfEscapement));
        json.Key("face");
        json.Value(Cp932ToUnicode(lf.FaceName()));
        json.Key("height");
        json.Value(std::int64_t(lf.lfHeight));
        json.Key("italic");
        json.Value(lf.lfItalic != 0);
        json.Key("orientation");
        json.Value(std::int64_t(lf.lfOrientation));
        json.Key("strikeOut");
        json.Value(lf.lfStrikeOut != 0);
        json.Key("underline");
        json.Value(lf.lfUnderline != 0);
        json.Key("weight");
        json.Value(std::int64_t(lf.lfWeight));
        json.Key("width");
        json.Value(std::int64_t(lf.lfWidth));
        json.EndObject();
        common();
        json.Key("style");
        json.Value(Cp932ToUnicode(obj.StyleName()));
        json.Key("text");
        json.Value(Cp932ToUnicode(obj.Text()));
        tail();
        break;
    }
    case OBJTYPE_BITMAP: {
        std::span<const std::uint8_t> dib;
        if (obj.GetDibBlock())
            dib = obj.GetDibBlock()->bytes();
        json.Key("dib");
        json.BeginObject();
        json.Key("alpha");
        json.Value(obj.GetDibBlock() && obj.GetDibBlock()->HasAlpha());
        json.Key("bitCount");
        json.Value(std::int64_t(CDibHelper::GetDibBitCount(dib)));
        json.Key("height");
        json.Value(std::int64_t(CDibHelper::GetDibHeight(dib)));
        json.Key("size");
        json.Value(std::int64_t(dib.size()));
        json.Key("width");
        json.Value(std::int64_t(CDibHelper::GetDibWidth(dib)));
        json.EndObject();
        common();
        tail();
        break;
    }
    case OBJTYPE_LINE:
        json.Key("fillColor");
        json.Value(std::int64_t(obj.GetFillColor()));
        json.Key("lineColor");
        json.Value(std::int64_t(obj.GetLineColor()));
        json.Key("lineStyle");
        json.Value(std::int64_t(rec.m_nLineStyle));
        json.Key("lineWidth");
        json.Value(std::int64_t(rec.m_nLineWidth));
        place();
        json.Key("rising");
        json.Value(rec.m_bLineRising != 0);
        selected();
        json.Key("shape");
        json.Value(std::int64_t(rec.m_nLineShape));
        tail();
        break;
    case OBJTYPE_OLE:
        json.Key("item");
        json.Value(std::int64_t(obj.GetItem() ? obj.GetItem()->GetItemNumber() : 0));
        common();
        tail();
        break;
    default:
        common();
        tail();
        break;
    }
    json.EndObject();
}

// A command whose output is written and in place ends here: the system takes
// back the book and the drawing's memory at once, faster than tearing them
// down piece by piece (which would even read the whole font configuration,
// only to drop it). Under the sanitizers everything is torn down, so that
// they can check it.
int EndBatch(int status)
{
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    std::fflush(nullptr);
    std::_Exit(status);
#endif
    return status;
}

int Info(const QString& path)
{
    CKivelonDoc doc;
    if (int status = OpenForBatch(doc, path, DocumentReading::mappedHeaders))
        return status;
    const CPageCanvas& canvas = *doc.GetCanvas();
    // UTF-8 as it is; keys come out in alphabetical order.
    CJsonStream json(stdout);
    json.BeginObject();
    json.Key("objects");
    json.BeginArray();
    const CFileBytes* mapped = doc.MappedFile();
    for (const auto& obj : canvas.Objects()) {
        Describe(json, *obj);
        // Only a bitmap's header was wanted, but the system brings in more around it.
        if (mapped && obj->GetDibBlock())
            mapped->Release(obj->GetDibBlock()->bytes());
    }
    json.EndArray();
    json.Key("pageCount");
    json.Value(std::int64_t(canvas.GetPageCount()));
    json.Key("version");
    json.Value(std::int64_t(canvas.GetLoadedVersion()));
    json.EndObject();
    if (!json.Finish()) {
        PrintError(QStringLiteral("出力を書き込めません（%1）").arg(SystemErrorText(errno)));
        return kExitFailed;
    }
    return EndBatch(kExitOk);
}

int Convert(const QString& in, const QString& out)
{
    CKivelonDoc doc;
    if (int status = OpenForBatch(doc, in))
        return status;
    Status r = doc.OnSaveDocument(out);
    if (!r.Ok()) {
        PrintError(r.Message());
        return kExitFailed;
    }
    return EndBatch(kExitOk);
}

enum class Export { png, pdf, booklet, epub };

// Page export: drawn as printing draws the pages, without a display.
int ExportPages(const QString& in, const QString& out, Export kind, const CCommandLineInfo& cmd)
{
    CBatchDrawing drawing;
    if (!drawing.Ready()) {
        PrintError(QStringLiteral("描画の準備ができません"));
        return kExitFailed;
    }
    CKivelonDoc doc;
    if (int status = OpenForBatch(doc, in))
        return status;
    // Drawn as the editor prints, with the pens and options of the profile.
    CPageCanvas& canvas = *doc.GetCanvas();
    canvas.LoadFramePens();
    canvas.LoadDisplayOptions();
    const CRenderOptions options = CRenderOptions::ForPrint(canvas.DisplayOptions());
    Status s;
    switch (kind) {
    case Export::png:
        s = ExportPagesToPng(canvas, out, options, cmd.jobs, nullptr, doc.MappedFile());
        break;
    case Export::pdf:
        s = ExportPagesToPdf(canvas, out, options, cmd.jobs, nullptr, doc.MappedFile());
        break;
    case Export::booklet:
        s = ExportBookletToPdf(canvas, out, options);
        break;
    case Export::epub: {
        // The book's own date, so that the same book gives the same e-book.
        CEpubOptions epub;
        epub.title = cmd.title.isEmpty() ? QFileInfo(in).completeBaseName() : cmd.title;
        epub.modified = QFileInfo(in).lastModified().toUTC();
        s = ExportBookToEpub(canvas, out, options, epub);
        break;
    }
    }
    if (!s.Ok()) {
        // Too many pages is the document's fault, anything else the output's.
        PrintError(s.For(s.GetCode() == Status::tooManyPages ? in : out).Message());
        return kExitFailed;
    }
    return EndBatch(kExitOk);
}

}  // namespace

std::optional<int> RunBatchCommand(const CCommandLineInfo& cmd)
{
    const QStringList& op = cmd.operands;
    switch (cmd.batch) {
    case CCommandLineInfo::Batch::none:
        return std::nullopt;
    case CCommandLineInfo::Batch::help:
        std::fputs(CCommandLineInfo::Usage().toUtf8().constData(), stdout);
        return kExitOk;
    case CCommandLineInfo::Batch::badArguments:
        PrintError(QStringLiteral("kivelon: ") + cmd.error);
        std::fputs(CCommandLineInfo::Usage().toUtf8().constData(), stderr);
        return kExitFailed;
    case CCommandLineInfo::Batch::info:
        return Info(op[0]);
    case CCommandLineInfo::Batch::convert:
        return Convert(op[0], op[1]);
    case CCommandLineInfo::Batch::exportPng:
        return ExportPages(op[1], op[0], Export::png, cmd);
    case CCommandLineInfo::Batch::exportPdf:
        return ExportPages(op[1], op[0], cmd.booklet ? Export::booklet : Export::pdf, cmd);
    case CCommandLineInfo::Batch::exportEpub:
        return ExportPages(op[1], op[0], Export::epub, cmd);
    }
    return std::nullopt;
}
