/*
 * An event filter that the widget owns runs the action once after its first paint, so the observer
 * dies with the widget.
 */
#include "ui/AposPintura.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace {

class Observador : public QObject {
public:
    Observador(QWidget* w, std::function<void()> acao) : QObject(w), m_acao(std::move(acao))
    {
        w->installEventFilter(this);
    }
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::Paint && !m_pintado) {
            m_pintado = true;
            o->removeEventFilter(this);
            // Queued so the paint finishes first; since the timer is bound to the observer, it is
            // dropped if the widget goes first.
            QTimer::singleShot(0, this, [this] {
                m_acao();
                deleteLater();
            });
        }
        return false;
    }

private:
    std::function<void()> m_acao;
    bool m_pintado = false;
};

} // namespace

void AposPrimeiraPintura(QWidget* widget, std::function<void()> acao)
{
    new Observador(widget, std::move(acao));
}
