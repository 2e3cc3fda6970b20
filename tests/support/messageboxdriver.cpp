/*
 * Finds, reads and presses message boxes for tests, including modal ones that block their caller.
 * For those, whenShown() or pressWhenShown() has to be called before the box opens: it leaves a
 * timer that polls from the box's own event loop and acts once on the first box found.
 * waitForBox() serves boxes that don't block. Buttons and labels are looked up by object name, so
 * a renamed one counts as absent.
 */
#include "support/messageboxdriver.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "widgets/luchartletbutton.h"
#include "widgets/lumessagebox.h"

namespace {

bool isCandidate(const LuMessageBox* box, const LuMessageBox* skip)
{
    return box && box != skip && box->isVisible();
}

LuMessageBox* findBox(const LuMessageBox* skip)
{
    // The active modal box comes first because it is the one taking input; the top-level list has
    // no useful order when several are open.
    if (auto* modal = qobject_cast<LuMessageBox*>(QApplication::activeModalWidget()); isCandidate(modal, skip))
        return modal;
    const auto widgets = QApplication::topLevelWidgets();
    for (QWidget* widget : widgets) {
        auto* box = qobject_cast<LuMessageBox*>(widget);
        if (isCandidate(box, skip))
            return box;
    }
    return nullptr;
}

QString caption(const LuMessageBox* box, const QString& name)
{
    const auto* button = box->findChild<LuChartletButton*>(name);
    return button ? button->caption() : QString();
}

} // namespace

LuMessageBox* LuMessageBoxDriver::openBox()
{
    return findBox(nullptr);
}

LuMessageBox* LuMessageBoxDriver::waitForBox(int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        if (LuMessageBox* box = openBox())
            return box;
        QTest::qWait(10);
    }
    // A last look after the deadline, so a box that opened during the final wait, or a timeout of
    // 0, is still handled.
    return openBox();
}

LuMessageBoxView LuMessageBoxDriver::read(const LuMessageBox* box)
{
    LuMessageBoxView view;
    if (!box)
        return view;
    view.kind = box->kind();
    if (const auto* label = box->findChild<QLabel*>(QStringLiteral("textLabel")))
        view.text = label->text();
    if (const auto* label = box->findChild<QLabel*>(QStringLiteral("countLabel")))
        view.countText = label->text();
    for (const char* name : { "confirmButton", "cancelButton", "wideButton", "closeButton" }) {
        const auto* button = box->findChild<QPushButton*>(QLatin1String(name));
        // isHidden() asks only about the button itself, so the list is right even while the box
        // isn't on screen. press() uses isVisible() instead, as a click needs the button showing.
        if (button && !button->isHidden())
            view.visibleButtons << QLatin1String(name);
    }
    view.confirmCaption = caption(box, QStringLiteral("confirmButton"));
    view.cancelCaption = caption(box, QStringLiteral("cancelButton"));
    view.wideCaption = caption(box, QStringLiteral("wideButton"));
    return view;
}

bool LuMessageBoxDriver::press(LuMessageBox* box, const QString& buttonName)
{
    if (!box)
        return false;
    auto* button = box->findChild<QPushButton*>(buttonName);
    if (!button || !button->isVisible())
        return false;
    QTest::mouseClick(button, Qt::LeftButton);
    return true;
}

void LuMessageBoxDriver::whenShown(const Inspector& inspect, int timeoutMs, const LuMessageBox* skip)
{
    // Polls from the (nested) event loop; the poller deletes itself once done or out of time.
    auto* poller = new QTimer(qApp);
    poller->setInterval(10);
    // The skipped box may be destroyed while polling goes on; the guarded pointer then becomes
    // null instead of dangling.
    const QPointer<const LuMessageBox> skipped(skip);
    const bool hadSkip = skip != nullptr;
    QDeadlineTimer deadline(timeoutMs);
    QObject::connect(poller, &QTimer::timeout, poller, [=]() {
        // A skipped box that has gone is not to be mistaken for no skip at all.
        const LuMessageBox* avoid = hadSkip ? skipped.data() : nullptr;
        LuMessageBox* box = findBox(avoid);
        if (box) {
            // Stopped before the callback, which may run an event loop of its own; a timer still
            // running would then find the same box again.
            poller->stop();
            poller->deleteLater();
            if (inspect)
                inspect(box);
            return;
        }
        // Running out of time is silent: the callback simply isn't called, so the test has to
        // check for itself that it was.
        if (deadline.hasExpired()) {
            poller->stop();
            poller->deleteLater();
        }
    });
    poller->start();
}

void LuMessageBoxDriver::pressWhenShown(
    const QString& buttonName, const Inspector& inspect, int timeoutMs, const LuMessageBox* skip)
{
    whenShown(
        [=](LuMessageBox* box) {
            // Inspected before the press, because the click may close the box.
            if (inspect)
                inspect(box);
            press(box, buttonName);
        },
        timeoutMs, skip);
}
