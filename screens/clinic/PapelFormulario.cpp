/*
 * Draws the two blank paper forms as images. Pagina owns the image and a painter scaled so all
 * coordinates are millimetres on a 210 by 297 page. It offers captioned boxes, rows of boxes,
 * shaded bands, signature lines and the header. Each form function makes a Pagina of the requested
 * pixel width and stacks rows from a running y, which each step advances by the height just drawn.
 * It ends with fim(), which closes the painter before the image is returned.
 */
#include "screens/clinic/PapelFormulario.h"

#include <QFont>
#include <QPainter>
#include <QPen>
#include <QStringList>

namespace PapelFormulario {

namespace {

const QColor kTinta(0x1f, 0x29, 0x33);
const QColor kFaixa(0xe5, 0xe7, 0xeb);
const QColor kRotulo(0x44, 0x44, 0x44);

// Drawing in page units: 210 x 297 (millimetres), scaled to the picture.
class Pagina {
public:
    // The height keeps the A4 ratio. For a width of 620 it is qRound(876.86) = 877 pixels.
    explicit Pagina(int largura) : img(largura, qRound(largura * 297.0 / 210.0), QImage::Format_RGB32)
    {
        // 3780 dots per metre is about 96 dots per inch. fonte's size conversion depends on this
        // value.
        img.setDotsPerMeterX(3780);
        img.setDotsPerMeterY(3780);
        img.fill(Qt::white);
        // The painter stays active on img for the object's whole life, until fim() or the
        // destructor.
        p.begin(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        // One unit becomes one millimetre. At 620 pixels that is about 2.95 pixels per mm, so the
        // 0.3 pen is close to 0.9 pixels.
        p.scale(largura / 210.0, largura / 210.0);
        p.setPen(QPen(kTinta, 0.3));
    }
    // The end happens only if fim() has not already done it.
    ~Pagina() { if (p.isActive()) p.end(); }

    QImage fim()
    {
        // Painting is ended before the image is returned, so all drawing is finished in img.
        p.end();
        return img;
    }

    void fonte(double pt, bool negrito = false)
    {
        QFont f(QStringLiteral("DejaVu Sans"));
        // pt points are pt * 0.3528 mm; the picture is 96 dots per inch.
        f.setPointSizeF(pt * 0.3528 * 72.0 / 96.0);
        f.setBold(negrito);
        p.setFont(f);
    }

    void texto(double x, double y, double w, double h, const QString& t, double pt, bool negrito = false,
               int alinhamento = Qt::AlignLeft | Qt::AlignVCenter, const QColor& cor = kTinta)
    {
        fonte(pt, negrito);
        p.setPen(cor);
        p.drawText(QRectF(x, y, w, h), alinhamento, t);
        // The pen goes back to the ink line, so later boxes and lines are not drawn in the text
        // colour.
        p.setPen(QPen(kTinta, 0.3));
    }

    // A box with its caption in small letters at the top left.
    void caixa(double x, double y, double w, double h, const QString& rotulo)
    {
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(x, y, w, h));
        // The caption sits 1 mm in and 0.4 mm down, in a 3 mm strip. The rest of the box is left
        // free for handwriting.
        texto(x + 1, y + 0.4, w - 2, 3, rotulo, 5.2, false, Qt::AlignLeft | Qt::AlignTop, kRotulo);
    }

    // A row of boxes of the given relative widths filling [x, x + w].
    void linha(double x, double y, double w, double h, const QList<QPair<QString, double>>& campos)
    {
        // Widths are shares of the sum. NOME 4 and CATEGORIA 1.4 over 182 mm give 182*4/5.4 =
        // 134.8 and 47.2 mm.
        double total = 0;
        for (const auto& c : campos) total += c.second;
        double cx = x;
        for (const auto& c : campos) {
            const double cw = w * c.second / total;
            caixa(cx, y, cw, h, c.first);
            // Each box starts where the previous one ended, so the last one ends at x + w.
            cx += cw;
        }
    }

    void faixa(double x, double y, double w, const QString& titulo)
    {
        p.setBrush(kFaixa);
        // Bands are 5 mm tall. Callers add 5 to y after each one.
        p.drawRect(QRectF(x, y, w, 5));
        p.setBrush(Qt::NoBrush);
        texto(x + 2, y, w - 4, 5, titulo, 6.5, true);
    }

    void assinatura(double x, double y, double w, const QString& quem)
    {
        p.drawLine(QPointF(x, y), QPointF(x + w, y));
        texto(x, y + 0.5, w, 3.5, quem, 5.2, false, Qt::AlignHCenter | Qt::AlignTop, kRotulo);
    }

    void cabecalho(const QString& titulo)
    {
        // A neutral mark in place of an institution's logo.
        p.setBrush(QColor(0x1f, 0x7a, 0x78));
        // The mark is filled without an outline. The ink pen is set again after it.
        p.setPen(Qt::NoPen);
        p.drawEllipse(QRectF(14, 12, 14, 14));
        p.setBrush(Qt::white);
        // The two white bars cross at (21, 19), the circle's centre, forming a plus sign.
        p.drawRect(QRectF(19.8, 14.5, 2.4, 9));
        p.drawRect(QRectF(16.5, 17.8, 9, 2.4));
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(kTinta, 0.3));
        texto(32, 12, 150, 7, titulo, 15, true);
        texto(32, 19, 150, 5, QStringLiteral("Preencher com letra legível"), 6.5, false, Qt::AlignLeft | Qt::AlignVCenter,
              kRotulo);
    }

    QImage img;
    QPainter p;
};

} // namespace

QImage FichaInternamento(int largura)
{
    Pagina g(largura);
    // A 14 mm margin on each side: 14 + 182 ends at 196 of 210.
    const double x = 14, w = 182;
    g.cabecalho(QStringLiteral("FICHA DE INTERNAMENTO"));
    // Rows start at 32, below the header, which spans 12 to 26.
    double y = 32;
    const double h = 9;
    g.linha(x, y, w, h, {{QStringLiteral("NOME"), 4}, {QStringLiteral("CATEGORIA"), 1.4}});
    y += h;
    g.linha(x, y, w, h, {{QStringLiteral("DATA DE NASCIMENTO"), 1.2}, {QStringLiteral("RG/CPF"), 1.3},
                         {QStringLiteral("PROFISSÃO"), 1.6}, {QStringLiteral("Nº PRONTUÁRIO"), 1.2}});
    y += h;
    g.linha(x, y, w, h, {{QStringLiteral("TELEFONE"), 1.3}, {QStringLiteral("SEXO   ( ) M   ( ) F"), 1},
                         {QStringLiteral("ESTADO CIVIL"), 1.3}});
    y += h;
    g.linha(x, y, w, h, {{QStringLiteral("ENDEREÇO"), 3}, {QStringLiteral("BAIRRO"), 1.5}});
    y += h;
    g.linha(x, y, w, h, {{QStringLiteral("CIDADE"), 3}, {QStringLiteral("CEP"), 1.5}});
    y += h + 2;
    g.faixa(x, y, w, QStringLiteral("RESPONSÁVEL"));
    y += 5;
    g.linha(x, y, w, h, {{QStringLiteral("NOME"), 3}, {QStringLiteral("TELEFONE"), 1.5}});
    y += h;
    // Rows with a signature are 3 mm taller. The following step adds h + 5, which keeps the 2 mm
    // gap before the next band.
    g.linha(x, y, w, h + 3, {{QStringLiteral("ENDEREÇO"), 3}, {QStringLiteral("ASSINATURA"), 1.5}});
    y += h + 5;
    g.faixa(x, y, w, QStringLiteral("ADMISSÃO E ALTA"));
    y += 5;
    g.linha(x, y, w, h + 3, {{QStringLiteral("ADMISSÃO   DATA ___/___/_____   HORA ___:___"), 2.2},
                             {QStringLiteral("ASSINATURA DO MÉDICO"), 1.5}});
    y += h + 3;
    g.linha(x, y, w, h + 3, {{QStringLiteral("ALTA   DATA ___/___/_____   HORA ___:___"), 2.2},
                             {QStringLiteral("ASSINATURA DO MÉDICO"), 1.5}});
    y += h + 5;
    g.faixa(x, y, w, QStringLiteral("DIAGNÓSTICO"));
    y += 5;
    g.linha(x, y, w, h, {{QStringLiteral("PROVISÓRIO"), 1}});
    y += h;
    g.linha(x, y, w, h, {{QStringLiteral("DEFINITIVO"), 1}});
    y += h + 2;
    g.faixa(x, y, w, QStringLiteral("HISTÓRIA CLÍNICA"));
    y += 5;
    const double hist = 70;
    g.caixa(x, y, w, hist, QString());
    g.p.setPen(QPen(QColor(0xc8, 0xcd, 0xd3), 0.2));
    // Guide lines every 6 mm from 7 mm below the top, stopping 2 mm above the bottom. That gives
    // 11 lines, from y+7 to y+67.
    for (double ly = y + 7; ly < y + hist - 2; ly += 6) g.p.drawLine(QPointF(x + 3, ly), QPointF(x + w - 3, ly));
    g.p.setPen(QPen(kTinta, 0.3));
    y += hist + 2;
    g.faixa(x, y, w, QStringLiteral("AUTORIZAÇÃO DE TRATAMENTO"));
    y += 6;
    g.texto(x + 2, y, w - 4, 10,
            QStringLiteral("Autorizo a equipe médica e de enfermagem a realizar os exames, procedimentos e tratamentos "
                           "necessários durante o internamento, tendo sido informado(a) sobre seus riscos e benefícios."),
            6.2, false, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap);
    // Traced from y = 32, the text starts at 246 and the signatures fall at 270. Their captions
    // end near 274, inside the 297 mm page.
    y += 24;
    g.assinatura(x + 6, y, 76, QStringLiteral("PACIENTE OU RESPONSÁVEL"));
    // The second line mirrors the first: it ends 6 mm before the right edge, as the first starts 6
    // mm after the left.
    g.assinatura(x + w - 82, y, 76, QStringLiteral("TESTEMUNHA"));
    return g.fim();
}

QImage PrescricaoMedica(int largura)
{
    Pagina g(largura);
    const double x = 14, w = 182;
    g.cabecalho(QStringLiteral("PRESCRIÇÃO MÉDICA"));
    double y = 32;
    const double h = 9;
    g.linha(x, y, w, h, {{QStringLiteral("CATEGORIA"), 1}, {QStringLiteral("Nº PRONTUÁRIO"), 1},
                         {QStringLiteral("LEITO Nº"), 1}});
    y += h;
    g.linha(x, y, w, h, {{QStringLiteral("NOME DO PACIENTE"), 2.4},
                         {QStringLiteral("ADMISSÃO   HORA ___:___   DATA ___/___/_____"), 1.6}});
    y += h + 2;
    g.texto(x, y, w, 5, QStringLiteral("As prescrições e assinaturas devem ser legíveis e conter o carimbo do médico."),
            6.2, false, Qt::AlignLeft | Qt::AlignVCenter, kRotulo);
    y += 6;
    // The ruled table: date, prescription, medication hour.
    const double cData = 28, cHora = 32, cPresc = w - cData - cHora;
    g.p.setBrush(kFaixa);
    g.p.drawRect(QRectF(x, y, w, 6));
    g.p.setBrush(Qt::NoBrush);
    g.texto(x, y, cData, 6, QStringLiteral("DATA"), 6.5, true, Qt::AlignCenter);
    g.texto(x + cData, y, cPresc, 6, QStringLiteral("PRESCRIÇÃO"), 6.5, true, Qt::AlignCenter);
    g.texto(x + cData + cPresc, y, cHora, 6, QStringLiteral("HORÁRIO DA MEDICAÇÃO"), 6.0, true, Qt::AlignCenter);
    y += 6;
    const double fim = 282;
    g.p.drawRect(QRectF(x, y, w, fim - y));
    // The column lines start 6 mm higher, so they also divide the shaded title row.
    g.p.drawLine(QPointF(x + cData, y - 6), QPointF(x + cData, fim));
    g.p.drawLine(QPointF(x + cData + cPresc, y - 6), QPointF(x + cData + cPresc, fim));
    g.p.setPen(QPen(QColor(0x9a, 0xa1, 0xa9), 0.2));
    // Rows are 8 mm apart. With the body from 64 to 282 this draws 27 lines, at 72 through 280.
    for (double ly = y + 8; ly < fim; ly += 8) g.p.drawLine(QPointF(x, ly), QPointF(x + w, ly));
    return g.fim();
}

} // namespace PapelFormulario
