#pragma once

#include <QIcon>
#include <QList>

// The eight node pictures of the tree menu, in their order: the member, press releases,
// articles and blogs, classified ads, open a file, create a new document, sign in, sign out.
QList<QIcon> loadTreeImages();
