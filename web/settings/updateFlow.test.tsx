import { act, fireEvent, render, screen } from "@testing-library/react";

type Listener = (message: unknown) => void;

interface FakeShell {
  /** What "updater check" answers: release metadata, null, or an Error to reject with. */
  check: unknown;
  /** Messages streamed into the download channel before download_and_install settles. */
  events: unknown[];
  downloadFailure: string | null;
  version: string | Error;
  calls: { service: string | null; command: string; args: Record<string, unknown> }[];
}

// Stands in for the shell's bridge so the real page bindings (core, app, updater) are exercised.
function installShell(): FakeShell {
  const shell: FakeShell = {
    check: null,
    events: [],
    downloadFailure: null,
    version: "1.2.0",
    calls: [],
  };
  const channels = new Map<number, Listener>();
  let nextChannel = 1;
  const bridge = {
    label: "main",
    async invoke(service: string | null, command: string, args: Record<string, unknown>) {
      shell.calls.push({ service, command, args });
      if (service === "app" && command === "version") {
        if (shell.version instanceof Error) throw shell.version;
        return shell.version;
      }
      if (service === "updater" && command === "check") {
        if (shell.check instanceof Error) throw shell.check;
        return shell.check;
      }
      if (service === "updater" && command === "download_and_install") {
        const id = (args.onEvent as { id: number }).id;
        for (const event of shell.events) channels.get(id)?.(event);
        if (shell.downloadFailure !== null) throw shell.downloadFailure;
        return null;
      }
      throw new Error(`unexpected ${service} ${command}`);
    },
    openChannel(onmessage: Listener) {
      channels.set(nextChannel, onmessage);
      return nextChannel++;
    },
    closeChannel(id: number) {
      channels.delete(id);
    },
  };
  (window as unknown as { __TORVANE__: unknown }).__TORVANE__ = bridge;
  return shell;
}

const release = { version: "1.3.0", currentVersion: "1.2.0", body: "修复若干问题\n更快" };

async function freshFlow() {
  vi.resetModules();
  return import("./updateFlow");
}

function useUserAgent(text: string) {
  vi.spyOn(navigator, "userAgent", "get").mockReturnValue(text);
}

afterEach(() => {
  delete (window as unknown as { __TORVANE__?: unknown }).__TORVANE__;
  vi.restoreAllMocks();
  vi.useRealTimers();
});

describe("describeUpdateError", () => {
  it.each([
    [
      "Could not fetch a valid release JSON from the remote",
      "连不上更新服务器（检查网络，或稍后再试）",
    ],
    ["TypeError: Failed to fetch", "连不上更新服务器（检查网络，或稍后再试）"],
    ["request TIMED OUT", "连不上更新服务器（检查网络，或稍后再试）"],
    ["operation timeout after 20000ms", "连不上更新服务器（检查网络，或稍后再试）"],
    ["NetworkError when attempting", "连不上更新服务器（检查网络，或稍后再试）"],
    ["bad Signature on package", "安装包验签失败，已中止。请联系维护者重新发布"],
    ["minisign: key id mismatch", "安装包验签失败，已中止。请联系维护者重新发布"],
    ["could not verify", "安装包验签失败，已中止。请联系维护者重新发布"],
    ["Permission denied (os error 13)", "没有安装权限（可能被安全软件拦截）"],
    ["operation not allowed", "没有安装权限（可能被安全软件拦截）"],
    // The first matching row decides.
    ["signature download timed out", "连不上更新服务器（检查网络，或稍后再试）"],
    ["disk full", "disk full"],
    ["", "更新失败"],
  ])("%j", async (message, want) => {
    const { describeUpdateError } = await freshFlow();
    expect(describeUpdateError(new Error(message))).toBe(want);
    expect(describeUpdateError(message)).toBe(want);
  });
});

describe("checkForUpdate", () => {
  it("does nothing outside the shell", async () => {
    const flow = await freshFlow();
    await flow.checkForUpdate();
    expect(flow.getUpdateState().phase).toBe("idle");
  });

  it("on a Mac tells the manual check to download and leaves silent checks alone", async () => {
    const shell = installShell();
    useUserAgent("Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15");
    const flow = await freshFlow();
    await flow.checkForUpdate({ silent: true });
    expect(flow.getUpdateState().phase).toBe("idle");
    await flow.checkForUpdate();
    expect(flow.getUpdateState()).toMatchObject({ phase: "error" });
    expect(flow.getUpdateState().error).toMatch(/^Mac 版暂不支持自动更新 —— 请到 \S+ 下载新版/);
    expect(shell.calls).toEqual([]);
  });

  it.each([
    [false, "none"],
    [true, "idle"],
  ] as const)("without an update (silent %s) ends in %s", async (silent, phase) => {
    const shell = installShell();
    const flow = await freshFlow();
    await flow.checkForUpdate({ silent });
    expect(flow.getUpdateState()).toMatchObject({ phase, currentVersion: "1.2.0" });
    expect(shell.calls.find((c) => c.command === "check")?.args).toEqual({ timeout: 20000 });
  });

  it("offers a found update with its notes", async () => {
    const shell = installShell();
    shell.check = release;
    const flow = await freshFlow();
    await flow.checkForUpdate();
    expect(flow.getUpdateState()).toMatchObject({
      phase: "available",
      version: "1.3.0",
      currentVersion: "1.2.0",
      notes: "修复若干问题\n更快",
    });
  });

  it.each([
    [false, "error", "连不上更新服务器（检查网络，或稍后再试）"],
    [true, "idle", ""],
  ] as const)("a failure (silent %s) ends in %s", async (silent, phase, error) => {
    const shell = installShell();
    shell.check = new Error("Failed to fetch");
    const flow = await freshFlow();
    await flow.checkForUpdate({ silent });
    expect(flow.getUpdateState()).toMatchObject({ phase, error });
  });

  it.each([true, false])(
    "a program built without update settings (silent %s) is unconfigured and never asks again",
    async (silent) => {
      const shell = installShell();
      shell.check = new Error("updates are not configured in this build");
      const flow = await freshFlow();
      await flow.checkForUpdate({ silent });
      expect(flow.getUpdateState()).toMatchObject({ phase: "unconfigured", error: "" });
      await flow.checkForUpdate();
      await flow.installUpdate();
      expect(shell.calls.filter((c) => c.command === "check")).toHaveLength(1);
    },
  );

  it("does not start while a check runs", async () => {
    const shell = installShell();
    const flow = await freshFlow();
    const first = flow.checkForUpdate();
    const second = flow.checkForUpdate();
    await Promise.all([first, second]);
    expect(shell.calls.filter((c) => c.command === "check")).toHaveLength(1);
  });
});

describe("installUpdate", () => {
  async function available(events: unknown[]) {
    const shell = installShell();
    shell.check = release;
    shell.events = events;
    const flow = await freshFlow();
    await flow.checkForUpdate();
    const seen: unknown[] = [];
    flow.subscribeUpdateState(() => {
      const s = flow.getUpdateState();
      seen.push({ phase: s.phase, progress: s.progress, downloaded: s.downloaded, total: s.total });
    });
    return { shell, flow, seen };
  }

  it("reports progress against the announced size and caps it at 1", async () => {
    const { flow, seen } = await available([
      { event: "Started", data: { contentLength: 1000 } },
      { event: "Progress", data: { chunkLength: 600 } },
      { event: "Progress", data: { chunkLength: 600 } },
      { event: "Finished" },
    ]);
    await flow.installUpdate();
    expect(seen).toEqual([
      { phase: "downloading", progress: 0, downloaded: 0, total: 0 },
      { phase: "downloading", progress: 0, downloaded: 0, total: 1000 },
      { phase: "downloading", progress: 0.6, downloaded: 600, total: 1000 },
      { phase: "downloading", progress: 1, downloaded: 1200, total: 1000 },
      { phase: "installing", progress: 1, downloaded: 1200, total: 1000 },
      { phase: "installing", progress: 1, downloaded: 1200, total: 1000 },
    ]);
  });

  it("has no progress fraction when no size was announced", async () => {
    const { flow, seen } = await available([
      { event: "Started", data: {} },
      { event: "Progress", data: { chunkLength: 2048 } },
    ]);
    await flow.installUpdate();
    expect(seen[2]).toEqual({ phase: "downloading", progress: null, downloaded: 2048, total: 0 });
  });

  it("maps a failed download and retries the same update", async () => {
    const { shell, flow } = await available([]);
    shell.downloadFailure = "minisign signature mismatch";
    await flow.installUpdate();
    expect(flow.getUpdateState()).toMatchObject({
      phase: "error",
      error: "安装包验签失败，已中止。请联系维护者重新发布",
    });
    shell.downloadFailure = null;
    await flow.installUpdate();
    expect(flow.getUpdateState().phase).toBe("installing");
    expect(shell.calls.filter((c) => c.command === "check")).toHaveLength(1);
  });

  it("checks when nothing was found yet", async () => {
    const shell = installShell();
    const flow = await freshFlow();
    await flow.installUpdate();
    expect(flow.getUpdateState().phase).toBe("none");
    expect(shell.calls.some((c) => c.command === "download_and_install")).toBe(false);
  });
});

describe("dismiss and clear", () => {
  it("dismisses only an available update; clearing returns to idle", async () => {
    const shell = installShell();
    const flow = await freshFlow();
    flow.dismissUpdate();
    expect(flow.getUpdateState().phase).toBe("idle");
    shell.check = release;
    await flow.checkForUpdate();
    flow.dismissUpdate();
    expect(flow.getUpdateState().phase).toBe("dismissed");
    flow.setUpdateState({ phase: "error", error: "x" });
    flow.clearUpdateError();
    expect(flow.getUpdateState()).toMatchObject({ phase: "idle", error: "" });
  });
});

describe("scheduleUpdateChecks", () => {
  const checks = (shell: FakeShell) => shell.calls.filter((c) => c.command === "check").length;

  it("runs silent checks after the first delay and at every interval, skipping a dismissed update", async () => {
    vi.useFakeTimers();
    const shell = installShell();
    const flow = await freshFlow();
    flow.scheduleUpdateChecks(4000, 60_000);
    await vi.advanceTimersByTimeAsync(3999);
    expect(checks(shell)).toBe(0);
    await vi.advanceTimersByTimeAsync(1);
    expect(checks(shell)).toBe(1);
    expect(flow.getUpdateState().phase).toBe("idle");
    shell.check = release;
    await vi.advanceTimersByTimeAsync(60_000);
    expect(flow.getUpdateState().phase).toBe("available");
    flow.dismissUpdate();
    await vi.advanceTimersByTimeAsync(120_000);
    expect(checks(shell)).toBe(2);
    expect(flow.getUpdateState().phase).toBe("dismissed");
  });

  it("stops once the shell says updates are not configured", async () => {
    vi.useFakeTimers();
    const shell = installShell();
    shell.check = new Error("updates are not configured in this build");
    const flow = await freshFlow();
    flow.scheduleUpdateChecks(4000, 60_000);
    await vi.advanceTimersByTimeAsync(4000 + 3 * 60_000);
    expect(checks(shell)).toBe(1);
    expect(flow.getUpdateState().phase).toBe("unconfigured");
  });

  it.each([
    ["a plain browser", false, "Mozilla/5.0 (X11; Linux x86_64)"],
    ["a Mac", true, "Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7)"],
  ])("does nothing in %s", async (_, inShell, agent) => {
    vi.useFakeTimers();
    const shell = inShell ? installShell() : null;
    useUserAgent(agent);
    const flow = await freshFlow();
    flow.scheduleUpdateChecks();
    await vi.advanceTimersByTimeAsync(6 * 3600 * 1000 + 4000);
    expect(flow.getUpdateState().phase).toBe("idle");
    expect(shell?.calls ?? []).toEqual([]);
  });
});

describe("UpdateToast and AboutPanel", () => {
  async function mount() {
    const flow = await freshFlow();
    const { UpdateToast } = await import("./UpdateToast");
    const { AboutPanel } = await import("./AboutPanel");
    render(
      <>
        <AboutPanel />
        <UpdateToast />
      </>,
    );
    return flow;
  }

  it("in a plain browser shows the preview version, a disabled check and no toast", async () => {
    await mount();
    expect(screen.getByText("网页预览")).toBeTruthy();
    expect((screen.getByTestId("about.check") as HTMLButtonElement).disabled).toBe(true);
    expect(screen.getByText("自动更新只在桌面客户端里可用")).toBeTruthy();
    expect(screen.queryByTestId("update.toast")).toBeNull();
  });

  it("finds, offers, dismisses and installs an update", async () => {
    const shell = installShell();
    shell.check = release;
    shell.events = [
      { event: "Started", data: {} },
      { event: "Progress", data: { chunkLength: 3 * 1024 * 1024 } },
    ];
    await mount();
    expect(await screen.findByText("1.2.0")).toBeTruthy();
    await act(async () => fireEvent.click(screen.getByText("检查更新")));
    expect(screen.getByText("发现新版本 1.3.0")).toBeTruthy();
    expect(screen.getByText("当前 1.2.0 · 下载后自动安装并重启")).toBeTruthy();
    expect(screen.getByTestId("about.status").textContent).toBe("有新版本 1.3.0 可更新");
    fireEvent.click(screen.getByText("稍后"));
    expect(screen.queryByTestId("update.toast")).toBeNull();
    // A dismissed update comes back through the About card's check.
    await act(async () => fireEvent.click(screen.getByText("检查更新")));
    expect(screen.getByTestId("update.toast")).toBeTruthy();
    await act(async () =>
      fireEvent.click(screen.getByText("立即更新", { selector: "[data-testid='about.check']" })),
    );
    expect(screen.getByTestId("about.status").textContent).toBe("正在安装，应用会自动重启");
    expect(screen.getByText("正在启动安装程序…")).toBeTruthy();
    expect((screen.getByTestId("about.check") as HTMLButtonElement).disabled).toBe(true);
  });

  it("shows the 30 % bar and the megabytes alone while no size is known", async () => {
    const flow = await mount();
    act(() =>
      flow.setUpdateState({
        phase: "downloading",
        progress: null,
        downloaded: 3 * 1024 * 1024,
        total: 0,
      }),
    );
    expect((screen.getByTestId("update.progressFill") as HTMLElement).style.width).toBe("30%");
    expect(screen.getByTestId("update.progress").textContent).toBe("下载中3.0M");
    act(() =>
      flow.setUpdateState({ progress: 0.456, downloaded: 1572864, total: 3 * 1024 * 1024 }),
    );
    expect(screen.getByTestId("update.progress").textContent).toBe("46%1.5M / 3.0M");
    expect(screen.getByTestId("about.status").textContent).toBe("正在下载 46%");
  });

  it("says a build without update settings is not configured, with no toast and no check", async () => {
    const shell = installShell();
    shell.check = new Error("updates are not configured in this build");
    await mount();
    await act(async () => fireEvent.click(screen.getByText("检查更新")));
    expect(screen.getByTestId("about.status").textContent).toBe("此版本未配置自动更新");
    expect((screen.getByTestId("about.check") as HTMLButtonElement).disabled).toBe(true);
    expect(screen.queryByTestId("update.toast")).toBeNull();
    expect(screen.queryByText("连不上更新服务器（检查网络，或稍后再试）")).toBeNull();
  });

  it("puts a failure into the toast and the card; 关闭 returns to idle", async () => {
    const shell = installShell();
    shell.check = new Error("request timed out");
    const flow = await mount();
    await act(async () => fireEvent.click(screen.getByText("检查更新")));
    const text = "连不上更新服务器（检查网络，或稍后再试）";
    expect(screen.getByText("更新失败")).toBeTruthy();
    expect(screen.getAllByText(text)).toHaveLength(2);
    fireEvent.click(screen.getByText("关闭"));
    expect(flow.getUpdateState().phase).toBe("idle");
    expect(screen.queryByTestId("update.toast")).toBeNull();
  });
});
