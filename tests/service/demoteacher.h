#pragma once

#include <memory>

class QThread;

namespace lutest {

class ClassroomService;
class DemoTeacherScript;

// The teacher of the demo classes: after each classroom login it turns the courseware page every
// pace seconds (msgTag 2007, pages 2 to the last page) and, a pace after the last page, ends the
// class (msgTag 2009). A logout before that stops the script. Runs on a thread of its own and
// watches the classroom service's record of frames.
class DemoTeacher {
public:
    DemoTeacher(ClassroomService& classroom, int paceSeconds, int lastPage);
    ~DemoTeacher();
    DemoTeacher(const DemoTeacher&) = delete;
    DemoTeacher& operator=(const DemoTeacher&) = delete;

private:
    std::unique_ptr<QThread> m_thread;
    DemoTeacherScript* m_script = nullptr;
};

} // namespace lutest
