#include "app/batch.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdio>

#include "document/cntr_item.h"
#include "document/dib_helper.h"
#include "document/kivelon_doc.h"
#include "document/page_canvas.h"
#include "platform/cp932.h"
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
int OpenForBatch(CKivelonDoc& doc, const QString& path)
{
    Status r = doc.OnOpenDocument(path);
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

QJsonArray Rect(const RECT& r) { return {qint64(r.left), qint64(r.top), qint64(r.right), qint64(r.bottom)}; }

QJsonObject Describe(const CPageObject& obj)
{
    const OBJECTRECORD& rec = obj.Record();
    QJsonObject j{
        {"type", QString::fromLatin1(TypeName(rec.m_nType))},
        {"typeCode", qint64(rec.m_nType)},
        {"page", qint64(rec.m_nPage)},
        {"z", qint64(rec.m_nZOrder)},
        {"rect", Rect(rec.m_rect)},
        {"selected", rec.m_bSelected != 0},
        {"transparent", rec.m_bTransparent != 0},
    };
    switch (rec.m_nType) {
    case OBJTYPE_TEXT: {
        const LOGFONT& lf = rec.m_logFont;
        j["text"] = Cp932ToUnicode(obj.Text());
        j["style"] = Cp932ToUnicode(obj.StyleName());
        j["font"] = QJsonObject{
            {"height", qint64(lf.lfHeight)},
            {"width", qint64(lf.lfWidth)},
            {"escapement", qint64(lf.lfEscapement)},
            {"orientation", qint64(lf.lfOrientation)},
            {"weight", qint64(lf.lfWeight)},
            {"italic", lf.lfItalic != 0},
            {"underline", lf.lfUnderline != 0},
            {"strikeOut", lf.lfStrikeOut != 0},
            {"charSet", qint64(lf.lfCharSet)},
            {"face", Cp932ToUnicode(lf.FaceName())},
        };
        j["color"] = qint64(rec.m_crTextColor);
        j["align"] = qint64(rec.m_nAlign);
        break;
    }
    case OBJTYPE_BITMAP: {
        std::span<const std::uint8_t> dib;
        if (obj.GetDibBlock())
            dib = obj.GetDibBlock()->bytes();
        j["dib"] = QJsonObject{
            {"width", qint64(CDibHelper::GetDibWidth(dib))},
            {"height", qint64(CDibHelper::GetDibHeight(dib))},
            {"bitCount", qint64(CDibHelper::GetDibBitCount(dib))},
            {"size", qint64(dib.size())},
            {"alpha", obj.GetDibBlock() && obj.GetDibBlock()->HasAlpha()},
        };
        break;
    }
    case OBJTYPE_LINE:
        j["shape"] = qint64(rec.m_nLineShape);
        j["lineWidth"] = qint64(rec.m_nLineWidth);
        j["lineStyle"] = qint64(rec.m_nLineStyle);
        j["rising"] = rec.m_bLineRising != 0;
        j["lineColor"] = qint64(obj.GetLineColor());
        j["fillColor"] = qint64(obj.GetFillColor());
        break;
    case OBJTYPE_OLE:
        j["item"] = qint64(obj.GetItem() ? obj.GetItem()->GetItemNumber() : 0);
        break;
    default:
        break;
    }
    return j;
}

int Info(const QString& path)
{
    CKivelonDoc doc;
    if (int status = OpenForBatch(doc, path))
        return status;
    const CPageCanvas& canvas = *doc.GetCanvas();
    QJsonArray objects;
    for (const auto& obj : canvas.Objects())
        objects.append(Describe(*obj));
    const QJsonObject info{
        {"version", qint64(canvas.GetLoadedVersion())},
        {"pageCount", qint64(canvas.GetPageCount())},
        {"objects", objects},
    };
    // UTF-8 as it is; keys come out in alphabetical order.
    std::fputs(QJsonDocument(info).toJson(QJsonDocument::Indented).constData(), stdout);
    return kExitOk;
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
    return kExitOk;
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
        s = ExportPagesToPng(canvas, out, options, cmd.jobs);
        break;
    case Export::pdf:
        s = ExportPagesToPdf(canvas, out, options, cmd.jobs);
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
    return kExitOk;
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
