/*
 * Turns a ChartData into an indented JSON document and back, and saves or loads it as a file.
 * ChartToBytes writes every field, axis by axis and series by series. ChartFromBytes first checks
 * the format name and the version, then reads each field, keeping the ChartData or ChartView3D
 * default for most keys that are missing. SaveChartFile and LoadChartFile add file access around
 * these two, and each failure they raise is a ChartFileError with a translated message.
 */
#include "platform/charts/ChartFile.h"

#include "platform/text/AtomicFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace corvanel
{

namespace
{

// The value of the "format" key: ChartFromBytes refuses any document whose key differs, so
// changing this string makes every existing file unreadable.
const QString FormatName = QStringLiteral("Corvanel Chart");

QJsonObject axisToJson(const ChartAxis &a)
{
    return QJsonObject{
        {"title", a.title},         {"automatic", a.automatic},     {"minimum", a.minimum},
        {"maximum", a.maximum},     {"increment", a.increment},     {"grid", a.grid},
        {"gridStyle", a.gridStyle}, {"valueFormat", a.valueFormat}, {"titleFont", a.titleFont}};
}

ChartAxis axisFromJson(const QJsonObject &o)
{
    ChartAxis a;
    a.title = o.value("title").toString();
    // A key that is missing keeps the axis's default.
    a.automatic = o.value("automatic").toBool(a.automatic);
    a.minimum = o.value("minimum").toDouble(a.minimum);
    a.maximum = o.value("maximum").toDouble(a.maximum);
    a.increment = o.value("increment").toDouble(a.increment);
    a.grid = o.value("grid").toBool(a.grid);
    // A missing or non-integer gridStyle reads as 0 (solid), and any other number is clamped into
    // the five styles, so 7 becomes 4 and -1 becomes 0.
    a.gridStyle = qBound(0, o.value("gridStyle").toInt(), 4);
    a.valueFormat = o.value("valueFormat").toString();
    a.titleFont = o.value("titleFont").toString(); // files without it keep the chart's own font
    return a;
}

// Indexed by int(LegendAlignment), so the order must stay the enum's: Left, Right, Top, Bottom.
// ChartFromBytes matches names back through the same table.
const char *const AlignmentNames[] = {"left", "right", "top", "bottom"};

// JSON has no number for NaN or infinity, so such a point value is written as 0.
double finite(double v)
{
    return std::isfinite(v) ? v : 0.0;
}

} // namespace

QByteArray ChartToBytes(const ChartData &c)
{
    QJsonArray series;
    for (const ChartSeries &s : c.series) {
        QJsonArray points;
        for (const ChartPoint &p : s.points)
            points.append(QJsonObject{{"label", p.label}, {"value", finite(p.value)}});
        // An invalid colour (the automatic one) is written as an empty string and stays invalid on
        // reading. A valid one is written as "#rrggbb", without its alpha.
        series.append(QJsonObject{{"title", s.title},
                                  {"color", s.color.isValid() ? s.color.name(QColor::HexRgb) : QString()},
                                  {"visible", s.visible},
                                  {"points", points}});
    }
    const ChartView3D &v = c.view3D;
    QJsonObject root{{"format", FormatName},
                     {"version", ChartFileVersion},
                     {"kind", c.kind == ChartKind::Line ? "line" : "bar"},
                     {"title", QJsonArray::fromStringList(c.title)},
                     {"titleFont", c.titleFont},
                     {"leftAxis", axisToJson(c.leftAxis)},
                     {"bottomAxis", axisToJson(c.bottomAxis)},
                     {"rightAxis", axisToJson(c.rightAxis)},
                     {"legend", QJsonObject{{"visible", c.legendVisible},
                                            {"alignment", AlignmentNames[int(c.legendAlignment)]},
                                            {"offset", c.legendOffset}}},
                     {"view3D", QJsonObject{{"enabled", v.enabled},
                                            {"depthPercent", v.depthPercent},
                                            {"elevation", v.elevation},
                                            {"rotation", v.rotation},
                                            {"perspective", v.perspective},
                                            {"zoom", v.zoom},
                                            {"orthogonal", v.orthogonal},
                                            {"barShadow", v.barShadow},
                                            {"barWidthPercent", v.barWidthPercent},
                                            {"barDepthPercent", v.barDepthPercent}}},
                     {"series", series}};
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

ChartData ChartFromBytes(const QByteArray &bytes)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    // Bytes that do not parse, a document that is not an object, and an object with another format
    // name all get the same message.
    if (error.error != QJsonParseError::NoError || !doc.isObject() ||
        doc.object().value("format").toString() != FormatName)
        throw ChartFileError(QCoreApplication::translate("ChartFile", "This is not a Corvanel chart file."));
    const QJsonObject root = doc.object();
    // A missing or non-integer version reads as 0 and is refused like a foreign file. Versions
    // above ChartFileVersion get their own message, and every version from 1 up to it is read the
    // same way.
    const int version = root.value("version").toInt(0);
    if (version < 1)
        throw ChartFileError(QCoreApplication::translate("ChartFile", "This is not a Corvanel chart file."));
    if (version > ChartFileVersion)
        throw ChartFileError(QCoreApplication::translate(
            "ChartFile", "This chart file was written by a newer version of the program."));

    ChartData c;
    // Any kind other than "line", a missing one included, gives a bar chart.
    c.kind = root.value("kind").toString() == QLatin1String("line") ? ChartKind::Line : ChartKind::Bar;
    // Entries that are not strings become empty title lines.
    for (const QJsonValue &line : root.value("title").toArray())
        c.title.append(line.toString());
    c.titleFont = root.value("titleFont").toString();
    c.leftAxis = axisFromJson(root.value("leftAxis").toObject());
    c.bottomAxis = axisFromJson(root.value("bottomAxis").toObject());
    c.rightAxis = axisFromJson(root.value("rightAxis").toObject());
    const QJsonObject legend = root.value("legend").toObject();
    c.legendVisible = legend.value("visible").toBool(true);
    const QString alignment = legend.value("alignment").toString();
    // An alignment name that is not in the table leaves ChartData's default, Bottom.
    for (int i = 0; i < 4; ++i)
        if (alignment == QLatin1String(AlignmentNames[i]))
            c.legendAlignment = LegendAlignment(i);
    c.legendOffset = legend.value("offset").toInt();
    const QJsonObject v = root.value("view3D").toObject();
    const ChartView3D d; // a missing key keeps the view's default
    c.view3D.enabled = v.value("enabled").toBool(d.enabled);
    c.view3D.depthPercent = v.value("depthPercent").toInt(d.depthPercent);
    c.view3D.elevation = v.value("elevation").toInt(d.elevation);
    c.view3D.rotation = v.value("rotation").toInt(d.rotation);
    c.view3D.perspective = v.value("perspective").toInt(d.perspective);
    c.view3D.zoom = v.value("zoom").toInt(d.zoom);
    c.view3D.orthogonal = v.value("orthogonal").toBool(d.orthogonal);
    c.view3D.barShadow = v.value("barShadow").toBool(d.barShadow);
    c.view3D.barWidthPercent = v.value("barWidthPercent").toInt(d.barWidthPercent);
    c.view3D.barDepthPercent = v.value("barDepthPercent").toInt(d.barDepthPercent);
    for (const QJsonValue &sv : root.value("series").toArray()) {
        const QJsonObject so = sv.toObject();
        ChartSeries s;
        s.title = so.value("title").toString();
        // A series without "visible" is shown. A point without "value" reads 0, and one without
        // "label" gets an empty label.
        s.visible = so.value("visible").toBool(true);
        const QString color = so.value("color").toString();
        if (!color.isEmpty())
            s.color = QColor::fromString(color);
        for (const QJsonValue &pv : so.value("points").toArray()) {
            const QJsonObject po = pv.toObject();
            s.points.push_back({po.value("label").toString(), po.value("value").toDouble()});
        }
        c.series.push_back(std::move(s));
    }
    return c;
}

void SaveChartFile(const QString &fileName, const ChartData &chart)
{
    const QByteArray bytes = ChartToBytes(chart);
    // The file is written only through ReplaceFileAtomically. When that reports failure, the
    // caller gets a ChartFileError naming the file.
    if (!ReplaceFileAtomically(fileName, bytes))
        throw ChartFileError(
            QCoreApplication::translate("ChartFile", "Cannot write the file %1.").arg(fileName));
}

ChartData LoadChartFile(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw ChartFileError(
            QCoreApplication::translate("ChartFile", "Cannot read the file %1.").arg(fileName));
    // The whole file is read at once. A file that opens but holds no chart fails inside
    // ChartFromBytes, with that function's message.
    return ChartFromBytes(file.readAll());
}

} // namespace corvanel
