#include "render/pdf_join.h"

// Only the modern interface of the library.
#define POINTERHOLDER_TRANSITION 4
#include <qpdf/Pipeline.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <QLoggingCategory>
#include <exception>
#include <memory>

Q_LOGGING_CATEGORY(lcPdfJoin, "kivelon.pdf", QtWarningMsg)

namespace {

struct WriteFailed : std::exception {
    const char* what() const noexcept override { return "write failed"; }
};

class DevicePipeline : public Pipeline {
public:
    explicit DevicePipeline(QIODevice* out) : Pipeline("kivelon output", nullptr), m_out(out) {}
    void write(unsigned char const* data, size_t len) override
    {
        if (len > 0 && m_out->write(reinterpret_cast<const char*>(data), qint64(len)) != qint64(len))
            throw WriteFailed();
    }
    void finish() override {}

private:
    QIODevice* m_out;
};

}  // namespace

Status JoinPdfParts(const std::vector<QByteArray>& parts, std::size_t pages, QIODevice* out)
{
    if (parts.empty())
        return Status(Status::cannotDraw);
    try {
        std::vector<std::unique_ptr<QPDF>> inputs;
        std::vector<std::vector<QPDFPageObjectHelper>> partPages;
        for (std::size_t k = 0; k < parts.size(); ++k) {
            auto in = std::make_unique<QPDF>();
            in->setSuppressWarnings(true);
            const std::string name = "part " + std::to_string(k + 1);
            in->processMemoryFile(name.c_str(), parts[k].constData(), std::size_t(parts[k].size()));
            partPages.push_back(QPDFPageDocumentHelper(*in).getAllPages());
            inputs.push_back(std::move(in));
        }
        QPDF joined;
        joined.setSuppressWarnings(true);
        joined.emptyPDF();
        QPDFPageDocumentHelper target(joined);
        const std::size_t n = parts.size();
        for (std::size_t i = 0; i < pages; ++i) {
            const std::vector<QPDFPageObjectHelper>& from = partPages[i % n];
            if (i / n >= from.size())
                return Status(Status::cannotDraw, QStringLiteral("PDF の部分にページが足りません。"));
            target.addPage(from[i / n], false);
        }
        QPDFObjectHandle info = inputs[0]->getTrailer().getKey("/Info");
        if (info.isDictionary())
            joined.getTrailer().replaceKey(
                "/Info", info.isIndirect() ? joined.copyForeignObject(info) : joined.makeIndirectObject(info.shallowCopy()));

        DevicePipeline pipe(out);
        QPDFWriter writer(joined);
        writer.setOutputPipeline(&pipe);
        writer.setMinimumPDFVersion(inputs[0]->getPDFVersion());
        // The parts' streams are compressed already: copied as they are.
        writer.setCompressStreams(false);
        writer.setDecodeLevel(qpdf_dl_none);
        writer.write();
    } catch (const WriteFailed&) {
        return Status(Status::cannotWrite);
    } catch (const std::exception& e) {
        qCWarning(lcPdfJoin) << "joining PDF parts failed:" << e.what();
        return Status(Status::cannotDraw, QStringLiteral("PDF を組み立てられません（%1）。").arg(QString::fromUtf8(e.what())));
    }
    return {};
}
