#include "app/batch.h"

#include <QCoreApplication>
#include <cstdio>

#include "app/json_writer.h"
#include "document/cntr_item.h"
#include "document/dib_helper.h"
#include "document/kivelon_doc.h"
#include "document/page_canvas.h"
#include "platform/cp932.h"
#include "render/page_export.h"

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
    DocResult r = doc.OnOpenDocument(path);
    switch (r.code) {
    case DocResult::ok:
        return kExitOk;
    case DocResult::unknownSignature:
        // the stream reader has already said so
        return kExitNotKivelon;
    case DocResult::noContents:
        PrintError(r.Message(path));
        return kExitNotKivelon;
    default:
        PrintError(r.Message(path));
        return kExitFailed;
    }
}

void WriteObject(JsonWriter& j, const CPageObject& obj)
{
    const OBJECTRECORD& rec = obj.Record();
    j.BeginObject();
    j.Key("type").Value(QString::fromLatin1(TypeName(rec.m_nType)));
    j.Key("typeCode").Value(static_cast<long long>(rec.m_nType));
    j.Key("page").Value(static_cast<long long>(rec.m_nPage));
    j.Key("z").Value(static_cast<long long>(rec.m_nZOrder));
    j.Key("rect").BeginArray();
    for (LONG v : {rec.m_rect.left, rec.m_rect.top, rec.m_rect.right, rec.m_rect.bottom})
        j.Value(static_cast<long long>(v));
    j.EndArray();
    j.Key("selected").Value(rec.m_bSelected != 0);
    j.Key("transparent").Value(rec.m_bTransparent != 0);
    switch (rec.m_nType) {
    case OBJTYPE_TEXT: {
        const LOGFONT& lf = rec.m_logFont;
        j.Key("text").Value(Cp932ToUnicode(obj.Text()));
        j.Key("style").Value(Cp932ToUnicode(obj.StyleName()));
        j.Key("font").BeginObject();
        j.Key("height").Value(static_cast<long long>(lf.lfHeight));
        j.Key("width").Value(static_cast<long long>(lf.lfWidth));
        j.Key("weight").Value(static_cast<long long>(lf.lfWeight));
        j.Key("italic").Value(lf.lfItalic != 0);
        j.Key("underline").Value(lf.lfUnderline != 0);
        j.Key("strikeOut").Value(lf.lfStrikeOut != 0);
        j.Key("charSet").Value(static_cast<long long>(lf.lfCharSet));
        j.Key("face").Value(Cp932ToUnicode(lf.FaceName()));
        j.EndObject();
        j.Key("color").Value(static_cast<long long>(rec.m_crTextColor));
        j.Key("align").Value(static_cast<long long>(rec.m_nAlign));
        break;
    }
    case OBJTYPE_BITMAP: {
        std::span<const std::uint8_t> dib;
        if (obj.GetDibBlock())
            dib = obj.GetDibBlock()->bytes();
        j.Key("dib").BeginObject();
        j.Key("width").Value(static_cast<long long>(CDibHelper::GetDibWidth(dib)));
        j.Key("height").Value(static_cast<long long>(CDibHelper::GetDibHeight(dib)));
        j.Key("bitCount").Value(static_cast<long long>(CDibHelper::GetDibBitCount(dib)));
        j.Key("size").Value(static_cast<long long>(dib.size()));
        j.EndObject();
        break;
    }
    case OBJTYPE_LINE:
        j.Key("shape").Value(static_cast<long long>(rec.m_nLineShape));
        j.Key("lineWidth").Value(static_cast<long long>(rec.m_nLineWidth));
        j.Key("lineStyle").Value(static_cast<long long>(rec.m_nLineStyle));
        j.Key("rising").Value(rec.m_bLineRising != 0);
        break;
    case OBJTYPE_OLE:
        j.Key("item").Value(static_cast<long long>(obj.GetItem() ? obj.GetItem()->GetItemNumber() : 0));
        break;
    default:
        break;
    }
    j.EndObject();
}

int Info(const QString& path)
{
    CKivelonDoc doc;
    if (int status = OpenForBatch(doc, path))
        return status;
    const CPageCanvas& canvas = *doc.GetCanvas();
    JsonWriter j;
    j.BeginObject();
    j.Key("version").Value(static_cast<long long>(canvas.GetLoadedVersion()));
    j.Key("pageCount").Value(static_cast<long long>(canvas.GetPageCount()));
    j.Key("objects").BeginArray();
    for (const auto& obj : canvas.Objects())
        WriteObject(j, *obj);
    j.EndArray();
    j.EndObject();
    std::printf("%s\n", j.Text().c_str());
    return kExitOk;
}

int Convert(const QString& in, const QString& out)
{
    CKivelonDoc doc;
    if (int status = OpenForBatch(doc, in))
        return status;
    DocResult r = doc.OnSaveDocument(out);
    if (!r.Ok()) {
        PrintError(r.Message(out));
        return kExitFailed;
    }
    return kExitOk;
}

// Page export: drawn as printing draws the pages, without a display.
int ExportPages(const QString& in, const QString& out, bool pdf)
{
    CBatchDrawing drawing;
    if (!drawing.Ready()) {
        PrintError(QStringLiteral("描画の準備ができません"));
        return kExitFailed;
    }
    CKivelonDoc doc;
    if (int status = OpenForBatch(doc, in))
        return status;
    CPageCanvas& canvas = *doc.GetCanvas();
    canvas.LoadFramePens();
    QString error;
    bool ok = pdf ? ExportPagesToPdf(canvas, out, &error) : ExportPagesToPng(canvas, out, &error);
    if (!ok) {
        PrintError(error);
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
        return ExportPages(op[1], op[0], false);
    case CCommandLineInfo::Batch::exportPdf:
        return ExportPages(op[1], op[0], true);
    }
    return std::nullopt;
}
