import type { IncomingHttpHeaders } from "node:http";

/** One request as the fake engine received it, for assertions. */
export interface LoggedRequest {
  method: string;
  /** Path as sent, still percent-encoded, without the query. */
  path: string;
  /** The raw query text without "?", in the order sent; empty when there is none. */
  query: string;
  headers: IncomingHttpHeaders;
  body: string;
}

/** What a route handler sees. */
export interface FakeRequest {
  method: string;
  path: string;
  query: URLSearchParams;
  /** Decoded values of the ":name" segments of the route. */
  params: Record<string, string>;
  headers: IncomingHttpHeaders;
  body: string;
  /** The body parsed as JSON; undefined when it is empty or not JSON. */
  json: unknown;
  /** The user the bearer token belongs to; the default user when no token was sent. */
  user: FakeUser;
}

export interface FakeReply {
  status?: number;
  /** Sent as JSON. */
  json?: unknown;
  /** Sent as is, instead of `json`. */
  body?: string;
  headers?: Record<string, string>;
  /** Sends the status and headers at once and the body only when this settles. */
  bodyAfter?: Promise<unknown>;
}

export type FakeHandler = (req: FakeRequest) => FakeReply | Promise<FakeReply>;

export interface FakeUser {
  uid: string;
  username: string;
  password: string;
  token: string;
  is_admin: boolean;
  perms: { rules: number; paper: number; ai: number; capital: number };
}

export const json = (value: unknown, status = 200): FakeReply => ({ status, json: value });
