// Gives the resource object library a source when no .qrc file is present.
namespace brevlan {
int resourcesAnchor = 0;
}
