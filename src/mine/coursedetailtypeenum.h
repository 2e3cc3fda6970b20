#pragma once

// The tabs of the class detail.
enum CourseDetailTypeEnum : int {
    CourseDetailPerformance = 0,
    CourseDetailPreview = 1,
    CourseDetailHomework = 2,
};
