/*
 * Flattens a Post into the map to be stored, one entry per field; the keys do not follow the order
 * of the members, since likes and save come before username here.
 */
#include "models/post.h"

// Readers take values from the stored map by these key strings, so renaming a member must leave
// its key unchanged.
cloud::ValueMap Post::toJson() const
{
    return {
        {QStringLiteral("description"), description},
        {QStringLiteral("uid"), uid},
        {QStringLiteral("likes"), likes},
        {QStringLiteral("save"), save},
        {QStringLiteral("username"), username},
        {QStringLiteral("postId"), postId},
        {QStringLiteral("datePublished"), datePublished},
        {QStringLiteral("photosUrl"), photosUrl},
        {QStringLiteral("pdfsUrl"), pdfsUrl},
        {QStringLiteral("material"), material},
        {QStringLiteral("type"), type},
        {QStringLiteral("reported"), reported},
        {QStringLiteral("ads"), ads},
        {QStringLiteral("seen"), seen},
        {QStringLiteral("country"), country},
        {QStringLiteral("year"), year},
        {QStringLiteral("viewsUids"), viewsUids},
        {QStringLiteral("spec"), spec},
        {QStringLiteral("numComment"), numComment},
        {QStringLiteral("profileImage"), profileImage},
        {QStringLiteral("materialTeacher"), materialTeacher},
    };
}
