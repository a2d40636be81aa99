/* framewatch WINDOW SECONDS: watches the X window WINDOW (its area on the
 * screen, as shown) every 3 ms for SECONDS, and prints a line for each
 * frame that differs from the one before: the milliseconds since the start,
 * the ink of the window's list (dark pixels of its rows, below its header:
 * a level's ".." row among them) and the ink of its Start/Stop button's
 * label (dark pixels in the middle of its top right corner), as the main
 * window lays them out at scale 1. */
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

static double Now(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec + t.tv_nsec / 1e9;
}

/* Pixels darker than mid-grey in [x0, x1) x [y0, y1) of `image`. */
static long Ink(XImage* image, int x0, int y0, int x1, int y1)
{
    long ink = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
        {
            const unsigned long pixel = XGetPixel(image, x, y);
            const int sum = (int)((pixel >> 16) & 255) + (int)((pixel >> 8) & 255) + (int)(pixel & 255);
            ink += sum < 450;
        }
    return ink;
}

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        fprintf(stderr, "usage: framewatch WINDOW SECONDS\n");
        return 2;
    }
    Display* display = XOpenDisplay(NULL);
    if (!display)
        return 1;
    const Window window = (Window)strtoul(argv[1], NULL, 0);
    const double seconds = atof(argv[2]);
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes))
        return 1;
    const int w = attributes.width, h = attributes.height;
    long lastList = -1, lastButton = -1;
    const double start = Now();
    while (Now() - start < seconds)
    {
        /* From the root window: what the screen shows, not what the
         * window's own buffer holds. */
        int x = 0, y = 0;
        Window child;
        XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child);
        XImage* image = XGetImage(display, DefaultRootWindow(display), x, y, (unsigned)w,
                                  (unsigned)h, AllPlanes, ZPixmap);
        if (image)
        {
            const long list = Ink(image, w * 5 / 100, h * 16 / 100, w * 70 / 100, h * 80 / 100);
            const long button = Ink(image, w * 84 / 100, h * 4 / 100, w * 96 / 100, h * 7 / 100);
            XDestroyImage(image);
            if (list != lastList || button != lastButton)
            {
                printf("%ld %ld %ld\n", (long)((Now() - start) * 1000), list, button);
                fflush(stdout);
                lastList = list;
                lastButton = button;
            }
        }
        usleep(3000);
    }
    XCloseDisplay(display);
    return 0;
}
