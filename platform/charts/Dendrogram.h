#pragma once
// A clustering tree drawn with coloured leaf labels: the layout is computed once for a width,
// then any horizontal band of it is painted on any QPainter (screen, picture, SVG, PDF,
// printer), so a tree of thousands of leaves is painted only where it is seen.

#include <QColor>
#include <QFont>
#include <QHash>
#include <QLine>
#include <QRect>
#include <QString>
#include <QStringList>

#include <vector>

class QImage;
class QPainter;

namespace corvanel
{

struct DendrogramInput {
    QStringList leaves; // the item labels in leaf order (top to bottom)
    // One line per merge in merge order: the labels of its first and second items and its level
    // (a similarity).
    struct Merge {
        QString first, second;
        double level = 0;
    };
    std::vector<Merge> merges;
    // The cluster number of each label (PaletteColor gives its colour); a label without one
    // keeps the colour of the label before it.
    QHash<QString, int> clusters;
    int nbClusters = 1;
    int fontSize = 9;
    bool bySimilarity = false; // the similarity scale, else the agglomeration order
    QString title;
};

struct DendrogramLayout {
    QSize size;
    QFont font;
    int rowStep = 0;
    int treeLeft = 0; // where the tree part begins (the labels end 5 pixels before)
    int treeWidth = 0;
    struct Label {
        QRect rect; // right-aligned text box
        QString text;
        QColor colour;
    };
    std::vector<Label> labels;
    struct Bracket {
        int y1, y2, xJoin, x1, x2;
        bool dotted;
        QRect bounds() const;
    };
    std::vector<Bracket> brackets;
    QString title;
    QPoint titleAt; // top left
    bool axis = false;
    int axisY = 0;
};

// The layout for a picture width pixels wide and at least minHeight high.
DendrogramLayout LayoutDendrogram(const DendrogramInput &input, int width, int minHeight);

// Paints the part of the picture inside band (picture coordinates) with painter, whose
// coordinates are the picture's.
void DrawDendrogram(QPainter &painter, const DendrogramLayout &layout, const QRect &band);
// The bracket: (x1, y1) to (xJoin, y1) to (xJoin, y2) to (x2, y2), with the painter's pen.
void DrawDendrogramBracket(QPainter &painter, int y1, int y2, int xJoin, int x1, int x2);

// The whole picture (white background, true colour).
QImage RenderDendrogram(const DendrogramLayout &layout);

} // namespace corvanel
