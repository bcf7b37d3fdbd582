/*
 * Launcher window with two buttons, each opening a list screen through AbreForm, and two pictures
 * of the paper forms stacked in one area beside them. An event filter on the buttons shows a
 * button's picture when the pointer enters it and hides it when the pointer leaves. The pictures
 * are loaded once in the constructor and rescaled from those originals each time the window is
 * shown or resized.
 */
#include "screens/clinic/uForms.h"

#include "ui/AbreForm.h"
#include "ui/ScreenRegistry.h"
#include "ui/StandardIcon.h"
#include "screens/clinic/PapelFormulario.h"
#include "screens/clinic/uFicInternamento.h"
#include "screens/clinic/uPreMedica.h"

#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QStackedLayout>
#include <QStyle>
#include <QVBoxLayout>

TfForms* fForms = nullptr;
// Registered with the menu action "acFormularios", which the start-up sequence wires to the main
// window.
static const bool registrado = RegistraTela("fForms", fForms, "acFormularios");

TfForms::TfForms(QWidget* parent) : Form(parent)
{
    setObjectName(QStringLiteral("fForms"));
    setWindowTitle(QStringLiteral("Formulários"));
    resize(720, 560);

    BitBtn1 = new QPushButton(QStringLiteral("Ficha de Internamento"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2 = new QPushButton(QStringLiteral("Prescrição Médica"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    // The event filter on each button is what lets eventFilter see the pointer entering and
    // leaving it.
    for (QPushButton* b : {BitBtn1, BitBtn2}) {
        b->setMinimumSize(210, 44);
        b->setIcon(StandardIcon(QStyle::SP_FileDialogContentsView));
        b->setAutoDefault(false);
        b->installEventFilter(this);
    }

    // The full-size images are kept so every rescale starts from the original instead of from an
    // already scaled pixmap.
    m_ficha = PapelFormulario::FichaInternamento();
    m_prescricao = PapelFormulario::PrescricaoMedica();
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image2 = new QLabel(this);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image1->setAccessibleName(QStringLiteral("Modelo da Ficha de Internamento"));
    Image2->setAccessibleName(QStringLiteral("Modelo da Prescrição Médica"));
    // Both pictures share one area beside the buttons.
    auto* area = new QWidget(this);
    auto* pilha = new QStackedLayout(area);
    // StackAll lets both labels be shown together, so each label's own visibility decides which
    // picture is seen rather than the current index.
    pilha->setStackingMode(QStackedLayout::StackAll);
    for (QLabel* l : {Image1, Image2}) {
        l->setAlignment(Qt::AlignCenter);
        l->setMinimumSize(200, 260);
        l->hide();
        pilha->addWidget(l);
    }

    auto* botoes = new QVBoxLayout;
    botoes->setSpacing(10);
    botoes->addWidget(BitBtn1);
    botoes->addWidget(BitBtn2);
    botoes->addStretch(1);

    auto* main = new QHBoxLayout(this);
    main->setContentsMargins(16, 16, 16, 16);
    main->setSpacing(16);
    main->addLayout(botoes);
    main->addWidget(area, 1);

    connect(BitBtn1, &QPushButton::clicked, this, [this] { guarded([this] { BitBtn1Click(); }); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { guarded([this] { BitBtn2Click(); }); });
}

TfForms::~TfForms()
{
    if (fForms == this) fForms = nullptr;
}

void TfForms::FormShow()
{
    // Both pictures start hidden on each showing, in case a Leave was never received before the
    // window was last closed.
    Image1->hide();
    Image2->hide();
    // Centred on the screen.
    if (QScreen* s = screen()) move(s->availableGeometry().center() - rect().center());
    ajustaFiguras();
    BitBtn1->setFocus();
}

void TfForms::resizeEvent(QResizeEvent* event)
{
    Form::resizeEvent(event);
    ajustaFiguras();
}

// Each picture scaled to fit its area, keeping its proportions.
void TfForms::ajustaFiguras()
{
    // Image1's size serves for both pictures, since both labels fill the same stacked area; before
    // layout it is empty and nothing is scaled.
    const QSize area = Image1->size();
    if (area.isEmpty()) return;
    // Scaling to device pixels and then setting the ratio keeps the picture sharp at its logical
    // size: an area of 200x260 at ratio 2 scales the image to fit 400x520.
    const qreal dpr = devicePixelRatioF();
    auto ajusta = [&](QLabel* l, const QImage& img) {
        QPixmap px = QPixmap::fromImage(
            img.scaled(area * dpr, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        px.setDevicePixelRatio(dpr);
        l->setPixmap(px);
    };
    ajusta(Image1, m_ficha);
    ajusta(Image2, m_prescricao);
}

bool TfForms::eventFilter(QObject* watched, QEvent* event)
{
    // Enter shows and Leave hides only the picture of the watched button; every event is still
    // passed to the base, so none is consumed here.
    if (event->type() == QEvent::Enter || event->type() == QEvent::Leave) {
        const bool dentro = event->type() == QEvent::Enter;
        if (watched == BitBtn1) Image1->setVisible(dentro);
        else if (watched == BitBtn2) Image2->setVisible(dentro);
    }
    return Form::eventFilter(watched, event);
}

void TfForms::BitBtn1Click()
{
    AbreForm(fFicInternamento);
}

void TfForms::BitBtn2Click()
{
    AbreForm(fPreMedica);
}
