// Gives the test support library a source before any helper exists.
namespace brevlan::test {
int supportAnchor = 0;
}
