/*
 * Plays a teacher by polling the classroom's recorded frames and pushing page turns on a timer. A
 * watch timer compares login and logout counts with those last seen and starts or stops a
 * single-shot step timer, whose handler pushes one message and rearms itself until the last page
 * is passed. The script object lives on its own thread, so its fields need no lock.
 */
#include "demoteacher.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QObject>
#include <QThread>
#include <QTimer>

#include "classroomservice.h"

namespace lutest {

class DemoTeacherScript : public QObject {
public:
    DemoTeacherScript(ClassroomService& classroom, int paceSeconds, int lastPage)
        : m_classroom(classroom)
        , m_paceMs(paceSeconds * 1000)
        , m_lastPage(lastPage)
    {
    }

    void start()
    {
        m_watch = new QTimer(this);
        connect(m_watch, &QTimer::timeout, this, [this] { watch(); });
        // A timer must be started on the thread it lives in, so this cannot move to the
        // constructor, which runs on the creator's thread.
        m_watch->start(500);
        m_step = new QTimer(this);
        m_step->setSingleShot(true);
        connect(m_step, &QTimer::timeout, this, [this] { step(); });
    }

private:
    // A new login starts the lesson's script again; a logout ends it.
    void watch()
    {
        const int logins = m_classroom.framesWithTag(101).size();
        const int logouts = m_classroom.framesWithTag(102).size();
        // Taking over the logout count too keeps an earlier logout, seen in the same poll, from
        // stopping the new run.
        if (logins > m_logins) {
            m_logins = logins;
            m_logouts = logouts;
            m_page = 1;
            m_step->start(m_paceMs);
        } else if (logouts > m_logouts) {
            m_logouts = logouts;
            m_step->stop();
        }
    }

    void step()
    {
        QJsonObject message;
        // With a last page of 3 and a pace of 10 seconds, page 2 goes out at 10, page 3 at 20 and
        // the end at 30, where the timer is not rearmed.
        if (m_page < m_lastPage) {
            ++m_page;
            message.insert(QStringLiteral("msgTag"), 2007);
            message.insert(QStringLiteral("pageIndex"), m_page);
            message.insert(QStringLiteral("pageStep"), 0);
            m_step->start(m_paceMs);
        } else {
            message.insert(QStringLiteral("msgTag"), 2009);
        }
        m_classroom.push(QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact)));
    }

    ClassroomService& m_classroom;
    const int m_paceMs;
    const int m_lastPage;
    QTimer* m_watch = nullptr;
    QTimer* m_step = nullptr;
    int m_logins = 0;
    int m_logouts = 0;
    int m_page = 1;
};

DemoTeacher::DemoTeacher(ClassroomService& classroom, int paceSeconds, int lastPage)
    : m_thread(std::make_unique<QThread>())
{
    m_thread->setObjectName(QStringLiteral("lu-demo-teacher"));
    m_script = new DemoTeacherScript(classroom, paceSeconds, lastPage);
    m_script->moveToThread(m_thread.get());
    QObject::connect(m_thread.get(), &QThread::finished, m_script, &QObject::deleteLater);
    m_thread->start();
    DemoTeacherScript* script = m_script;
    QMetaObject::invokeMethod(
        script, [script] { script->start(); }, Qt::QueuedConnection);
}

DemoTeacher::~DemoTeacher()
{
    // Waiting ensures that the script no longer uses the classroom, which must outlive this
    // object.
    m_thread->quit();
    m_thread->wait();
}

} // namespace lutest
