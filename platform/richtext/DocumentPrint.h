#pragma once
// Prints a document page by page as QTextDocument::print does (the text laid out at the page's
// width inside margins of 2 cm, the page number at the bottom right), with the paragraphs' borders.

class QPagedPaintDevice;
class QTextDocument;

namespace corvanel
{

// Prints the pages the device's page ranges name (all when it names none).
void PrintDocument(const QTextDocument &document, QPagedPaintDevice &device);

} // namespace corvanel
