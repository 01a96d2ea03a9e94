/*
 * Builds the frameless splash and about dialog in code: a boxed frame holding centred labels for
 * the product, the maker and the version, a link label and an OK button. The constructor leaves it
 * in splash form, with the link and the button hidden, and SetAboutMode changes which labels show.
 * FormActivate runs on each show made by the program, so the dialog is sized and centred after
 * that choice. retranslateUi fills the texts at construction and again on every language change.
 */
#include "workspace/program/ui/Intro.h"

#include "store/base/FileHelpers.h"
#include "workspace/program/WebLinks.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QVBoxLayout>

namespace corvanel
{

QString VersionCaption()
{
    // The "Version " prefix is translated in the TIntro context, and the number comes from
    // GetFileVersionText.
    return QCoreApplication::translate("corvanel::TIntro", "Version ") + GetFileVersionText();
}

TIntro::TIntro(QWidget *parent) : QDialog(parent, Qt::FramelessWindowHint | Qt::Dialog)
{
    setObjectName(QStringLiteral("Intro"));
    auto *frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("Panel1"));
    frame->setFrameShape(QFrame::Box);
    frame->setLineWidth(1);
    // The outer layout has no margins, so the frame's box line sits on the window's edge.
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(frame);
    auto *layout = new QVBoxLayout(frame);
    layout->setContentsMargins(32, 24, 32, 16);
    layout->setSpacing(6);

    // Creates one centred label in the frame. A pointSize of 0 keeps the default font size, and
    // the bold flag is applied either way.
    auto label = [frame, layout](QLabel *&l, const char *name, int pointSize, bool bold) {
        l = new QLabel(frame);
        l->setObjectName(QLatin1String(name));
        l->setAlignment(Qt::AlignCenter);
        QFont f = l->font();
        if (pointSize > 0)
            f.setPointSize(pointSize);
        f.setBold(bold);
        l->setFont(f);
        layout->addWidget(l);
    };
    label(ProductLbl, "ProductLbl", 28, true);
    label(MakerLbl, "MakerLbl", 11, false);
    label(VersionLbl, "VersionLbl", 0, false);
    label(LinkLbl, "LinkLbl", 0, false);
    LinkLbl->setTextFormat(Qt::RichText);
    LinkLbl->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    LinkLbl->setCursor(Qt::PointingHandCursor);
    // The href that was activated is ignored; LinkLblClick reads the address from the settings
    // again.
    connect(LinkLbl, &QLabel::linkActivated, this, [this] { LinkLblClick(); });
    OkBtn = new QPushButton(frame);
    OkBtn->setObjectName(QStringLiteral("OkBtn"));
    OkBtn->setDefault(true);
    layout->addSpacing(8);
    layout->addWidget(OkBtn, 0, Qt::AlignCenter);
    connect(OkBtn, &QPushButton::clicked, this, &TIntro::OkBtnClick);

    // The splash: no link, no button.
    LinkLbl->hide();
    OkBtn->hide();
    setMinimumWidth(380);
    retranslateUi();
}

void TIntro::retranslateUi()
{
    // The product and maker names are set untranslated; only the button text goes through tr.
    ProductLbl->setText(QStringLiteral("Corvanel"));
    MakerLbl->setText(QStringLiteral("Hestermoor"));
    VersionLbl->setText(VersionCaption());
    const QString site = ReadWebLinks().homePage;
    // The address is HTML-escaped in both the href and the shown text, because the label renders
    // rich text and the settings value could hold markup.
    LinkLbl->setText(QStringLiteral("<a href=\"%1\">%2</a>").arg(site.toHtmlEscaped(), site.toHtmlEscaped()));
    OkBtn->setText(tr("OK"));
}

void TIntro::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    QDialog::changeEvent(event);
}

void TIntro::SetAboutMode()
{
    OkBtn->show();
    LinkLbl->show();
    MakerLbl->hide();
}

void TIntro::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Shows made by the program are not spontaneous, while the window system's own shows, such as
    // a restore, are; so FormActivate runs once per show call.
    if (!event->spontaneous())
        FormActivate();
}

void TIntro::FormActivate()
{
    VersionLbl->setText(VersionCaption());
    // adjustSize fits the dialog to the labels now visible, which SetAboutMode may have changed.
    adjustSize();
    // centred on the owner, or on the screen for the splash
    const QRect area = parentWidget() && parentWidget()->isVisible() ? parentWidget()->geometry()
                       : screen()                                    ? screen()->availableGeometry()
                                                                     : QRect();
    // With the owner at 100,100 sized 800x600 and the dialog 380x200, the centres are (499,399)
    // and (189,99), so the dialog moves to (310,300). An invalid area leaves the position to the
    // window system.
    if (area.isValid())
        move(area.center() - rect().center());
}

void TIntro::OkBtnClick()
{
    accept();
}

void TIntro::LinkLblClick()
{
    // OpenWebPage refuses an empty or invalid address, and the click then does nothing.
    OpenWebPage(QUrl(ReadWebLinks().homePage));
}

} // namespace corvanel
