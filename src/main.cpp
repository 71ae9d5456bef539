// The Veldran area host. Without arguments it is the operator program; with an area number it
// hosts that save slot headless.
int main(int /*argc*/, char** /*argv*/)
{
    return 0;
}
