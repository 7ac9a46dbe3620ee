import { isEngineAddress, normalizeBaseUrl, setApiBase, setToken } from "../connection";
import { loadApi } from "../lazyApi";
import type { EngineAuth } from "../records";

export type LoginMode = "password" | "token";

export type LoginState =
  "idle" | "testing" | "ok" | "badAddr" | "badLogin" | "locked" | "noPassword" | "badToken";

const USER_KEY = "desk.user";

export function storedUserName(): string {
  try {
    return localStorage.getItem(USER_KEY) || "admin";
  } catch {
    return "admin";
  }
}

function storeUserName(name: string): void {
  try {
    localStorage.setItem(USER_KEY, name);
  } catch {
    // Only the prefill of the next login is lost.
  }
}

/** The text at the address field for an address the page cannot talk to; "" when it can. */
export function addressFieldError(address: string): string {
  return isEngineAddress(address) ? "" : "引擎地址只能以 http:// 或 https:// 开头";
}

/**
 * Signs in with a user name and password at the typed address. On success the address, the
 * returned token and the user name are stored; the password never is. A try the user has given
 * up on (`wanted` false) by the time the engine hands out the token stores nothing.
 */
export async function passwordLogin(
  address: string,
  username: string,
  password: string,
  wanted: () => boolean = () => true,
): Promise<LoginState> {
  // Any other scheme would be stored and then fail every request.
  if (!isEngineAddress(address)) return "badAddr";
  const tried = normalizeBaseUrl(address);
  const { probeHealth, probeLogin, probeToken } = await loadApi();
  const health = await probeHealth(tried);
  if (!health.reached || !health.ok || health.json === undefined) return "badAddr";
  if (health.json.auth?.password !== true) return "noPassword";

  const login = await probeLogin(tried, username, password);
  if (!login.reached) return "badAddr";
  if (login.status === 429) return "locked";
  if (login.status === 503) return "noPassword";
  if (!login.ok) return "badLogin";
  if (login.json === undefined) return "badAddr";
  const token = login.json.token;
  if (!token) return "badLogin";
  if (!wanted()) return "idle";

  setApiBase(tried);
  setToken(token);
  storeUserName(username);

  // Prove the new token once; what was stored stays stored either way.
  const check = await probeToken(tried, token);
  if (!check.reached) return "badAddr";
  if (check.status === 401) return "badToken";
  return "ok";
}

/** Stores the typed address and token first, then proves them against the engine. */
export async function tokenConnect(address: string, token: string): Promise<LoginState> {
  if (!isEngineAddress(address)) return "badAddr";
  const tried = normalizeBaseUrl(address);
  setApiBase(tried);
  setToken(token);
  const { probeHealth, probeToken } = await loadApi();
  const health = await probeHealth(tried);
  if (!health.reached || !health.ok || health.json === undefined) return "badAddr";
  const check = await probeToken(tried, token);
  if (!check.reached) return "badAddr";
  if (check.status === 401) return "badToken";
  if (check.json === undefined) return "badAddr";
  return "ok";
}

/** The text under the fields for a state, or an empty text. */
export function loginStatusText(status: LoginState, mode: LoginMode): string {
  switch (status) {
    case "idle":
      return "";
    case "testing":
      return "正在连接…";
    case "ok":
      return "登录成功，界面即将刷新";
    case "badAddr":
      return "连不上这个地址 —— 检查引擎是否在跑、地址是否写对（含 http://）";
    case "badLogin":
      return "用户名或密码不对";
    case "locked":
      return "试错次数太多，等几分钟再试";
    case "noPassword":
      return "这个引擎没配登录密码 —— 改用访问令牌连接";
    case "badToken":
      return mode === "token" ? "地址通了但令牌不对" : "票据被拒 —— 重新登录一次";
  }
}

/** Whether a typed address points at this computer, where a remote engine is often meant. */
export function isLoopbackAddress(address: string): boolean {
  return /^(https?:\/\/)?(127\.|localhost|0\.0\.0\.0)/i.test(address.trim());
}

/** "账号密码 · 访问令牌", or the note that the engine asks for nothing. */
export function authSummary(auth: EngineAuth): string {
  if (!auth.password && !auth.token) return "（未启用鉴权，留空即可）";
  return [auth.password && "账号密码", auth.token && "访问令牌"].filter(Boolean).join(" · ");
}
