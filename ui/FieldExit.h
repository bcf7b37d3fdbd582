#pragma once
#include <QObject>
#include <functional>

class QWidget;

namespace ui {

// Calls back when the focus leaves a field for another field of the same
// window: not when the whole window loses it to a message box, a menu or
// another program, and not while the callback itself runs (its message box
// would otherwise trigger it again).
class FieldExit : public QObject {
public:
    FieldExit(QObject* parent, std::function<void(QObject* field)> onExit);
    void watch(QWidget* field);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void(QObject*)> m_onExit;
    bool m_running = false;
};

} // namespace ui
