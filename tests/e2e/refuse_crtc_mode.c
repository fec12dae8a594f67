/* A display driver that lists modes it cannot set, for the end-to-end tests:
 * preloaded into the program, it makes every XRandR CRTC change fail, so
 * the server keeps its desktop mode although it lists 800x600. Declared
 * here with Xrandr's types spelled out (XIDs are unsigned long, Status and
 * Bool are int) so that no development headers are needed. */

#define RR_SET_CONFIG_FAILED 3 /* RRSetConfigFailed */

int XRRSetCrtcConfig(void *display, void *resources, unsigned long crtc, unsigned long timestamp, int x,
                     int y, unsigned long mode, unsigned short rotation, unsigned long *outputs,
                     int outputCount) {
    (void)display;
    (void)resources;
    (void)crtc;
    (void)timestamp;
    (void)x;
    (void)y;
    (void)mode;
    (void)rotation;
    (void)outputs;
    (void)outputCount;
    return RR_SET_CONFIG_FAILED;
}
