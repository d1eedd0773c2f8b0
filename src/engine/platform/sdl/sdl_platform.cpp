/*
 * Starts SDL's subsystems, one window and its OpenGL ES context in order, then feeds SDL's event
 * queue into an Input. Create stores what it has started in the object as it goes, so an early
 * return destroys the half-built object and the destructor undoes what was reached. Each frame
 * PumpEvents drains the queue through HandleEvent, which offers an event to the pointer
 * translator, then to the action mapper, then to its own switch. The list of open controllers is
 * shared: device events add and remove entries, and Vibrate rumbles them.
 */
#include "engine/platform/sdl/sdl_platform.h"

#include <system_error>

#include "engine/core/log.h"

namespace engine {

namespace {

// Either output may be null; the log gets the text regardless, so a caller that passes neither
// still leaves a trace of the failure.
void Fail(PlatformError kind, const std::string& text, PlatformError* error, std::string* message) {
  if (error) *error = kind;
  if (message) *message = text;
  Log::Error(text);
}

}  // namespace

std::unique_ptr<SdlPlatform> SdlPlatform::Create(const SdlPlatformOptions& options, PlatformError* error,
                                                 std::string* message) {
  if (error) *error = PlatformError::None;
  // Without a window, window_ and context_ stay null, and the methods that need them test for that
  // instead of a separate mode flag.
  if (!options.window) {
    if (SDL_InitSubSystem(SDL_INIT_EVENTS) != 0) {
      Fail(PlatformError::NoVideo, std::string("SDL events could not start: ") + SDL_GetError(), error, message);
      return nullptr;
    }
    std::unique_ptr<SdlPlatform> p(new SdlPlatform());
    p->subsystems_ = SDL_INIT_EVENTS;
    p->dataDir_ = options.dataDir;
    // Missing controller support is not fatal. The bit is set only on success, so the destructor
    // never quits a subsystem that did not start.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0)
      p->subsystems_ |= SDL_INIT_GAMECONTROLLER;
    else
      Log::Warn(std::string("no game controllers (vibration is recorded only): ") + SDL_GetError());
    // There is no Input yet, so the ids wait in unsynced_ until the first PumpEvents can deliver
    // the axis positions.
    p->OpenControllers(nullptr);
    return p;
  }
  // SDL reads this hint while video starts, so it must be set before SDL_InitSubSystem. Override
  // priority lets the option win over an SDL_VIDEODRIVER environment variable, which a plain
  // SDL_SetHint would not.
  if (!options.videoDriver.empty())
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, options.videoDriver.c_str(), SDL_HINT_OVERRIDE);
  SDL_SetHint(SDL_HINT_ORIENTATIONS, "Portrait PortraitUpsideDown");
  // One pointer: no mouse events made from touches, no touches made from the mouse.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  // Makes Android's back button arrive as an ordinary key event, which HandleEvent turns into
  // Key::Back.
  SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
  SDL_SetHint(SDL_HINT_VIDEO_EXTERNAL_CONTEXT, "0");

  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    Fail(PlatformError::NoVideo, std::string("SDL video could not start: ") + SDL_GetError(), error, message);
    return nullptr;
  }
  std::unique_ptr<SdlPlatform> p(new SdlPlatform());
  p->subsystems_ = SDL_INIT_VIDEO;
  // The driver name can be null, and a std::string must not be built from a null pointer.
  p->driver_ = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
  if (options.videoDriver.empty() && p->driver_ == "offscreen")
    Log::Warn("no display found: SDL fell back to its offscreen driver, so nothing will be seen");
  p->dataDir_ = options.dataDir;
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0)
    p->subsystems_ |= SDL_INIT_GAMECONTROLLER;
  else
    Log::Warn(std::string("no game controllers (vibration is recorded only): ") + SDL_GetError());

  // Loading the library before any window exists tells a missing driver apart from a window or
  // context that fails later.
  if (SDL_GL_LoadLibrary(nullptr) != 0) {
    Fail(PlatformError::NoGlDriver, std::string("no OpenGL ES driver: ") + SDL_GetError(), error, message);
    return nullptr;
  }
  // These must be set before SDL_CreateWindow, because the window's pixel format is chosen from
  // them.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);

  glm::ivec2 size = options.size;
  // Hidden and offscreen windows keep the exact size asked for. Otherwise a usable area of
  // 1366x720 leaves 672 rows, and 640x1136 shrinks to roughly 379x672.
  if (!options.hidden && p->driver_ != "offscreen") {
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0) {
      // Leave room for the title bar the window manager adds.
      size = FitWindowSize(options.size, {usable.w, usable.h - 48});
    }
  }
  // With high DPI allowed the drawable can have more pixels than the window has units, which is
  // why HandleEvent passes both sizes on.
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  flags |= options.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
  if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  p->window_ =
      SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.x, size.y, flags);
  if (!p->window_) {
    Fail(PlatformError::WindowFailed, std::string("window could not be created: ") + SDL_GetError(), error, message);
    return nullptr;
  }
  p->context_ = SDL_GL_CreateContext(p->window_);
  // context_ is stored before this test, so a context that exists but cannot be made current is
  // still deleted by the destructor.
  if (!p->context_ || SDL_GL_MakeCurrent(p->window_, p->context_) != 0) {
    Fail(PlatformError::ContextFailed, std::string("OpenGL ES 3.0 context could not be created: ") + SDL_GetError(),
         error, message);
    return nullptr;
  }
  if (SDL_GL_SetSwapInterval(options.vsync ? 1 : 0) != 0 && options.vsync)
    Log::Info(std::string("vsync unavailable: ") + SDL_GetError());
  // The desktop full screen constant has two bits set, one of them shared with plain full screen,
  // so the whole mask is compared rather than tested for non-zero.
  p->fullscreen_ = (SDL_GetWindowFlags(p->window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP;
  p->OpenControllers(nullptr);
  const glm::ivec2 drawable = p->DrawableSize();
  Log::Info("window " + std::to_string(drawable.x) + "x" + std::to_string(drawable.y) + " on video driver \"" +
            p->driver_ + "\"");
  return p;
}

// Tears down in reverse: controllers close while their subsystem still runs, and the context goes
// before its window. It also runs on objects Create gave up on, hence the checks.
SdlPlatform::~SdlPlatform() {
  for (SDL_GameController* c : controllers_) SDL_GameControllerClose(c);
  if (context_) SDL_GL_DeleteContext(context_);
  if (window_) SDL_DestroyWindow(window_);
  if (subsystems_ & SDL_INIT_GAMECONTROLLER) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  if (subsystems_ & SDL_INIT_VIDEO) {
    SDL_GL_UnloadLibrary();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
  if (subsystems_ & SDL_INIT_EVENTS) SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

// May be called repeatedly: controllers already in controllers_ are skipped. That matters because
// SDL also sends an added event for devices present at startup, which Create has opened by then.
void SdlPlatform::OpenControllers(Input* input) {
  if (!SDL_WasInit(SDL_INIT_GAMECONTROLLER)) return;
  for (int i = 0; i < SDL_NumJoysticks(); ++i) {
    if (!SDL_IsGameController(i)) continue;
    // Device indices shift as devices come and go, while an instance id stays with its device, so
    // ids are what gets compared.
    const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(i);
    bool open = false;
    for (SDL_GameController* c : controllers_)
      if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c)) == id) open = true;
    if (open) continue;
    SDL_GameController* c = SDL_GameControllerOpen(i);
    if (!c) {
      Log::Warn(std::string("game controller could not be opened: ") + SDL_GetError());
      continue;
    }
    controllers_.push_back(c);
    const char* name = SDL_GameControllerName(c);
    Log::Info(std::string("game controller connected: ") + (name ? name : "unnamed"));
    if (input)
      SyncController(c, *input);
    else
      unsynced_.push_back(id);
  }
  if (input) input->SetControllerCount(controllerCount());
}

// SDL reports an axis only when it moves, so a stick or trigger already held when the controller
// is opened would otherwise read as at rest.
void SdlPlatform::SyncController(SDL_GameController* c, Input& input) {
  const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
  for (SDL_GameControllerAxis axis : {SDL_CONTROLLER_AXIS_LEFTX, SDL_CONTROLLER_AXIS_LEFTY,
                                      SDL_CONTROLLER_AXIS_TRIGGERLEFT, SDL_CONTROLLER_AXIS_TRIGGERRIGHT})
    actions_.SetAxis(id, axis, SDL_GameControllerGetAxis(c, axis), input);
}

glm::ivec2 SdlPlatform::DrawableSize() const {
  if (!window_) return {0, 0};
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window_, &w, &h);
  return {w, h};
}

void SdlPlatform::SwapBuffers() {
  if (window_) SDL_GL_SwapWindow(window_);
}

void SdlPlatform::SetFullscreen(bool on) {
  if (!window_ || on == fullscreen_) return;
  // The flag follows only a successful switch, so the next toggle starts from the state the window
  // is really in.
  if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0)
    fullscreen_ = on;
  else
    Log::Warn(std::string("fullscreen toggle failed: ") + SDL_GetError());
}

int SdlPlatform::DisplayRefreshRate() const {
  if (!window_) return 0;
  const int display = SDL_GetWindowDisplayIndex(window_);
  SDL_DisplayMode mode{};
  if (display < 0 || SDL_GetCurrentDisplayMode(display, &mode) != 0) return 0;
  // SDL gives 0 for an unspecified rate, so 0 means unknown here, as it does for no window or a
  // failed query.
  return mode.refresh_rate > 0 ? mode.refresh_rate : 0;
}

bool SdlPlatform::SetSwapInterval(int frames) {
  if (!context_) return false;
  // Negative values become 0, so SDL's -1 (adaptive vsync) cannot be requested through here.
  return SDL_GL_SetSwapInterval(frames > 0 ? frames : 0) == 0;
}

bool SdlPlatform::HandleEvent(const SDL_Event& e, Input& input) {
  int ww = 0, wh = 0;
  if (window_) SDL_GetWindowSize(window_, &ww, &wh);
  // A pointer event that was dropped returns false too, so it still passes through the action
  // mapper and the switch.
  if (pointer_.Translate(e, {ww, wh}, DrawableSize(), input)) return true;
  if (actions_.Translate(e, input)) return true;
  switch (e.type) {
    case SDL_QUIT:
    case SDL_APP_TERMINATING: quit_ = true; return true;
    case SDL_KEYDOWN:
      // A held key repeats; without this, one long press would queue many Backs or flip full
      // screen back and forth.
      if (e.key.repeat) return false;
      if (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.scancode == SDL_SCANCODE_ESCAPE ||
          e.key.keysym.sym == SDLK_AC_BACK || e.key.keysym.scancode == SDL_SCANCODE_AC_BACK) {
        input.QueueKey(Key::Back);
        return true;
      }
      if (e.key.keysym.sym == SDLK_F11) {
        SetFullscreen(!fullscreen_);
        input.QueueKey(Key::F11);
        return true;
      }
      return false;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
        // Keys let go while another window has the keyboard send no key-up here.
        actions_.ReleaseKeys(input);
        input.QueueAppEvent(AppEvent::FocusLost);
        return true;
      }
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
        input.QueueAppEvent(AppEvent::FocusGained);
        return true;
      }
      return false;
    case SDL_APP_WILLENTERBACKGROUND: input.QueueAppEvent(AppEvent::Background); return true;
    case SDL_APP_DIDENTERFOREGROUND: input.QueueAppEvent(AppEvent::Foreground); return true;
    case SDL_CONTROLLERDEVICEADDED: OpenControllers(&input); return true;
    case SDL_CONTROLLERDEVICEREMOVED:
      // For a removal `which` is an instance id, not a device index. Erasing invalidates the
      // iterator, so the loop must break at once. A device that was never opened matches nothing,
      // yet the cleanup below still runs.
      for (auto it = controllers_.begin(); it != controllers_.end(); ++it) {
        if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(*it)) == e.cdevice.which) {
          SDL_GameControllerClose(*it);
          controllers_.erase(it);
          Log::Info("game controller disconnected");
          break;
        }
      }
      // Whatever it held (a trigger pulled to fire) is let go, and its stick is at rest.
      actions_.RemoveController(e.cdevice.which, input);
      input.SetControllerCount(controllerCount());
      return true;
    default: return false;
  }
}

bool SdlPlatform::PumpEvents(Input& input) {
  // Runs before polling so that newer axis events in the queue override these starting positions.
  // A controller that has gone since yields null and is skipped.
  for (SDL_JoystickID id : unsynced_)
    if (SDL_GameController* c = SDL_GameControllerFromInstanceID(id)) SyncController(c, input);
  unsynced_.clear();
  input.SetControllerCount(controllerCount());
  SDL_Event e;
  while (SDL_PollEvent(&e)) HandleEvent(e, input);
  // Without a window there is no drawable to measure: the screen stays the host's.
  if (window_) input.SetScreenSize(DrawableSize());
  // Nothing resets quit_, so after a quit event every later pump returns false as well.
  return !quit_;
}

void SdlPlatform::Vibrate(int milliseconds, double gameTime) {
  VibrationRequest request{gameTime, milliseconds, false};
  for (SDL_GameController* c : controllers_) {
    // A negative length would wrap to a huge Uint32, so it is clamped to 0. One controller
    // accepting the rumble is enough to count as delivered.
    if (SDL_GameControllerRumble(c, 0xC000, 0xC000, Uint32(milliseconds > 0 ? milliseconds : 0)) == 0)
      request.delivered = true;
  }
  if (recordVibrations_) vibrations_.push_back(request);
}

std::filesystem::path SdlPlatform::PrefPath() {
  // Only a success is cached; after a failure the caller gets an empty path and the next call
  // tries again.
  if (!prefPath_.empty()) return prefPath_;
  std::filesystem::path dir = dataDir_;
  if (dir.empty()) {
    char* pref = SDL_GetPrefPath("Holdout", "Holdout");
    if (!pref) {
      Log::Error(std::string("no private data folder: ") + SDL_GetError());
      return {};
    }
    dir = pref;
    // SDL allocated the string and the path holds its own copy, so it is released here.
    SDL_free(pref);
  }
  std::error_code ec;
  // The error_code overload reports failure without throwing, and a folder that already exists is
  // not an error.
  std::filesystem::create_directories(dir, ec);
  if (ec) {
    Log::Error("private data folder \"" + dir.string() + "\" could not be created: " + ec.message());
    return {};
  }
  prefPath_ = dir;
  return prefPath_;
}

int AttachVirtualGamepad(const char* name, void* userdata, int(SDLCALL* rumble)(void*, Uint16, Uint16)) {
  // Zeroing the description leaves the callbacks that are not set below null.
  SDL_VirtualJoystickDesc desc{};
  desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
  desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
  desc.naxes = SDL_CONTROLLER_AXIS_MAX;
  desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
  desc.name = name;
  desc.userdata = userdata;
  desc.Rumble = rumble;
  return SDL_JoystickAttachVirtualEx(&desc);
}

}  // namespace engine
