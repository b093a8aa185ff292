/*
 * Makes writers through one process-wide factory slot; an empty slot means XlsxSheetWriter.
 */
#include "SheetWriter.h"

#include "XlsxSheetWriter.h"

namespace {
SheetWriter::Factory& installed()
{
    static SheetWriter::Factory factory;
    return factory;
}
} // namespace

SheetWriter::~SheetWriter() = default;

std::unique_ptr<SheetWriter> SheetWriter::create(const QString& filePath)
{
    if (installed())
        return installed()(filePath);
    return std::make_unique<XlsxSheetWriter>(filePath);
}

SheetWriter::Factory SheetWriter::install(Factory factory)
{
    // The old factory is moved out before the new one goes in, so the caller can put it back
    // later.
    Factory previous = std::move(installed());
    installed() = std::move(factory);
    return previous;
}

bool SheetWriter::fitText(QString& text)
{
    if (text.size() <= MaxTextLength)
        return false;
    qsizetype length = MaxTextLength;
    // Worked: if the unit at index 32766 is a high surrogate, the text keeps 32766 units, so the
    // pair is not split.
    if (text.at(length - 1).isHighSurrogate())
        --length;
    text.truncate(length);
    return true;
}
